/*
 * Sends a file's raw bytes to the image host in a routine and tells a state graph how it ended,
 * with "t" or "fail". The routine and update() share request_ and `uploading`: while the flag is
 * up, each frame shows the request's progress on the bar.
 */
#include "online/upGif.h"

#include "online/ImageHost.h"
#include "online/ReplyExcerpt.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/graph/StateGraph.h"
#include "platform/net/WebClient.h"
#include "platform/services/AppConfig.h"
#include "platform/ui/Text.h"

namespace gr {
namespace {

// At most this much of the host's reply goes into the log line (the whole reply is in linkEmbed).
constexpr std::size_t kShownReplyBytes = 2000;

}  // namespace

void upGif::on_enable() {
  if (graph_looked_up_) return;
  graph_looked_up_ = true;
  if (!graph) graph = first_graph(game_object());
}

void upGif::update() {
  GameObject* bar = ObjectHandle(progress_bar).get();
  if (!bar || !uploading) return;
  if (StateGraph* bar_graph = progress_bar_graph.get()) bar_graph->set_enabled(false);
  if (Text* label = notice.get()) label->set_text("Uploading GIF");
  // A progress of 0.25 gives the bar a quarter of its full width.
  bar->transform().set_local_scale({request_.upload_progress(), 1, 0});
}

void upGif::upload_file(const std::string& file) { start_routine(getLinkEmbed(file)); }

void upGif::report(const char* event) {
  if (StateGraph* g = graph.get()) g->send_event(event);
}

Routine upGif::getLinkEmbed(std::string file) {
  Log::info(file);
  Result<std::string> bytes = read_input_file(file, "GIF", ImageHost::kMaxUploadBytes);
  // The outcome of the read is looked at only after this wait, so a "fail" for a bad file comes no
  // earlier than the next frame.
  co_await next_frame();
  Result<ImageHost> host = ImageHost::from(engine().service<AppConfig>());
  if (!bytes || !host) {
    Log::error("upload not started: " + (bytes ? host.error() : bytes.error()));
    report("fail");
    co_return;
  }
  Log::info(std::to_string(bytes.value().size()));
  request_ = engine().service<WebClient>().send(
      HttpRequest::put(host.value().upload_url, std::move(bytes).value())
          .with_header("Authorization", host.value().authorization));
  // Raised only once request_ holds the new request, so update() shows this upload's progress and
  // not the last one's.
  uploading = true;
  co_await request_.finished();
  if (request_.transport_failed()) {
    // The error's own text names the host, which is a setting ("imgur_api_host"): the log gets the
    // kind of failure only.
    Log::error("the upload to the image host failed: " + request_.failure_report());
    report("fail");
    uploading = false;
    co_return;
  }
  Log::info(reply_excerpt(request_.body(), kShownReplyBytes));
  // Stored before the event goes out, so a graph that reacts to "t" finds the new reply.
  reply_text = request_.body();
  report("t");
  uploading = false;
}

}  // namespace gr
