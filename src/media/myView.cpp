#include "media/myView.h"

#include <filesystem>
#include <memory>

#include "board/BoardNames.h"
#include "recording/Aspect.h"
#include "platform/engine/Engine.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/ui/RawImage.h"
#include "platform/video/VideoPlayer.h"
#include "recording/Publishing.h"
#include "recording/Recorder.h"

namespace gr {
namespace {

// Sizes of the capture target while a video is converted.
constexpr int kConvertWidth = 800;
constexpr int kConvertHeight = 450;

// Turns a missing or destroyed component into an exception that names it, so the routine ends
// there instead of using a null pointer.
template <class T>
T& resolved(const Ref<T>& ref, const char* what) {
  if (T* component = ref.get()) return *component;
  throw std::runtime_error(std::string("the ") + what + " is not set or is gone");
}

}  // namespace

void myView::convert_video_to_gif() {
  if (!video_player.get())
    if (auto* first = engine().find_first_of_type<VideoPlayer>()) video_player = Ref<VideoPlayer>(first);
  start_routine(convert_now());
}

Routine myView::convert_now() {
  if (Camera* capture_camera = camera()) capture_camera->target_texture = nullptr;
  Board& board = service<Board>();
  board.get_bool(board_names::kSquare);  // the scene must declare "square" ("story" is optional)
  const Aspect aspect = aspect_on_board(board);
  // 800 wide, or a story video's 800 high.
  const int width = aspect == Aspect::Story ? kConvertHeight : kConvertWidth;
  const int height = aspect == Aspect::Landscape ? kConvertHeight : kConvertWidth;
  RenderTexturePtr target = service<RenderTexturePool>().get_temporary(width, height, 24);
  target->use_mipmap = false;
  target->auto_generate_mips = false;
  replace_texture(std::move(target), aspect == Aspect::Landscape ? 1920 : 1080, aspect == Aspect::Story ? 1920 : 1080);
  co_await next_frame();

  if (RawImage* image = output_image.get()) image->texture = texture();
  resolved(video_player, "video player").target_texture = texture();
  Recorder& recorder = resolved(gif_recorder, "GIF recorder");
  recorder.set_capture_target(this);
  recorder.set_enabled(true);
  if (GameObject* hide = ObjectHandle(hidden_while_converting).get()) hide->set_active(false);
  const std::string source = board.get_string(board_names::kPublishedPath)->as_string();
  co_await next_frame();

  resolved(video_player, "video player").url = source;
  co_await next_frame();

  resolved(video_player, "video player").prepare();
  co_await end_of_frame();
  auto prepared = [this] { return resolved(video_player, "video player").isPrepared(); };
  co_await until(prepared);
  co_await end_of_frame();

  resolved(gif_recorder, "GIF recorder").set_capture_disabled(false);
  // Whether this conversion's capture has started: the recorder may be busy with a recording of
  // the canvas all along, and its state after `save` then tells of that recording, not of this one.
  auto capture = std::make_shared<ConversionCapture>();
  start_routine(start_capture_when_ready(capture));
  resolved(video_player, "video player").play();
  auto playing = [this] { return resolved(video_player, "video player").isPlaying(); };
  co_await until(playing);
  auto stopped = [this] { return !resolved(video_player, "video player").isPlaying(); };
  co_await until(stopped);

  capture->over = true;
  if (!capture->started) {
    // Saving now would save the frames of whatever the recorder was busy with, as if they were
    // this video's, and delete the video.
    Log::warning("the video '" + source + "' is kept: the GIF recorder was busy the whole time it played");
    co_return;
  }
  Recorder& saving = resolved(gif_recorder, "GIF recorder");
  saving.save();
  Log::info("saved");
  // The source goes only once the recorder holds its frames: a refused save (nothing captured)
  // would otherwise lose the video and leave nothing in its place.
  if (saving.state() != RecorderState::PreProcessing) {
    Log::warning("the video '" + source + "' is kept: the GIF recorder took no frames from it");
    co_return;
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(source, ec)) ||
      std::filesystem::is_symlink(std::filesystem::symlink_status(source, ec))) {
    if (!std::filesystem::remove(source, ec) && ec)
      Log::warning("could not delete the converted video '" + source + "': " + ec.message());
  }
}

Routine myView::start_capture_when_ready(std::shared_ptr<ConversionCapture> capture) {
  co_await end_of_frame();
  if (capture->over) co_return;  // the video ended before the recorder was free
  Recorder* recorder = gif_recorder.get();
  VideoPlayer* player = video_player.get();
  if (recorder && player && recorder->state() == RecorderState::Paused && player->isPlaying()) {
    Log::info("RecGif");
    recorder->record();
    capture->started = true;
    take_recorder_reports(*recorder);
    co_return;
  }
  co_await end_of_frame();
  start_routine(start_capture_when_ready(std::move(capture)));
}

// The callbacks hold a weak reference to the component instead of `this`, and do nothing when it
// no longer resolves.
void myView::take_recorder_reports(Recorder& recorder) {
  // The recorder calls these on the main thread; this component may be gone by then.
  const ComponentRef self = ref();
  recorder.on_frames_read = [self] {
    if (auto* view = Ref<myView>(self).get()) view->on_processing_done();
  };
  recorder.on_save_progress = [self](int id, float fraction) {
    if (auto* view = Ref<myView>(self).get()) view->on_file_save_progress(id, fraction);
  };
  recorder.on_saved = [self](int id, const std::string& file) {
    if (auto* view = Ref<myView>(self).get()) view->on_file_saved(id, file);
  };
}

void myView::on_processing_done() { saving_ = true; }

// The recorder's fraction becomes a percentage: 0.25 is kept as 25.
void myView::on_file_save_progress(int /*id*/, float fraction) { progress_ = fraction * 100.0f; }

void myView::on_file_saved(int /*id*/, std::string path) {
  last_file = std::move(path);
  saving_ = false;
  if (Recorder* recorder = gif_recorder.get()) recorder->flush_memory();
  start_routine(refresh_db(last_file));
  service<Board>().get_string(board_names::kPublishedPath)->set(last_file);
  Log::info("renderGifDone");
  if (StateGraph* graph = first_graph(game_object())) graph->send_event(board_names::kVideoConverted);
}

Routine myView::refresh_db(std::string localpath) { return delayed_media_scan(std::move(localpath)); }

}  // namespace gr
