/*
 * Asks a Java object for a video's thumbnail and publishes the answer to state graphs. The work is
 * split in two by the wait for Java: start_get_thumb sends the request and returns, and
 * pick_method later takes the report and, on success, starts show_thumbnail to fetch and decode
 * the bytes. video_path_ is the only link between the halves, as the report itself carries no
 * path.
 */
#include "media/creatThumb.h"

#include "board/WorkFolder.h"
#include "platform/engine/Engine.h"
#include "platform/graph/StateGraph.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaNames.h"
#include "platform/java/JavaValue.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/render/Texture2D.h"

namespace gr {

void creatThumb::start() { ensure_thumbnailer(); }

void creatThumb::ensure_thumbnailer() {
  if (!thumbnailer_) thumbnailer_ = JavaBridge::current().new_object(java_names::kThumbnailer);
}

void creatThumb::start_get_thumb(std::string path) {
  try {
    ensure_thumbnailer();
    Log::info(path);
    if (file_exists(path)) {
      // Stored before the call, so the path is already in place whenever the report comes in.
      video_path_ = path;
      thumbnailer_.call("doLoad", {JavaData(path)});
      Log::info("load");
    }
  } catch (const std::exception&) {
    // The thumbnailer's failures are its own: no event follows.
  }
}

void creatThumb::pick_method(std::string result) {
  if (result != "1") {
    // The report is the thumbnailer's reason; the graph hears only "failed".
    Log::warning("creatThumb: no thumbnail of " + video_path_ + ": " + (result.empty() ? "the thumbnailer gave no reason" : result));
    succeeded = false;
    if (StateGraph* graph = behavior.get()) graph->send_event("failed");
    return;
  }
  Log::info("rrr " + result);
  if (StateGraph* own = first_graph(game_object())) own->get_string("pathpath")->set(video_path_);
  start_routine(show_thumbnail());
  succeeded = true;
}

Routine creatThumb::show_thumbnail() {
  const JavaValue bytes = thumbnailer_.call("getThumb");
  // A null answer becomes an empty picture, so the routine still runs through to "new".
  const JavaData::Bytes picture = bytes.is_null() ? JavaData::Bytes{} : bytes.as_bytes();
  co_await next_frame();

  Log::info(std::to_string(picture.size()));
  auto texture = Texture2D::create(96, 96);
  (void)texture->load_image(picture, video_path_ + " (thumbnail)");  // a failure leaves the fallback picture
  texture->apply();
  co_await next_frame();

  // The texture is set before "new" goes out, so a graph reacting to the event finds it. The
  // variable lives in the graph on this object, while the event goes to behavior, which may be
  // another graph.
  if (StateGraph* own = first_graph(game_object())) own->get_texture("tex")->set(AssetPtr(texture));
  if (StateGraph* graph = behavior.get()) graph->send_event("new");
  if (auto* pool = engine().find_service<RenderTexturePool>()) pool->release_unused();
}

}  // namespace gr
