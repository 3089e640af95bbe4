#include "recording/Record.h"

#include <filesystem>
#include <sstream>

#include "board/BoardNames.h"
#include "board/WorkFolder.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PublishFile.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaValue.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderServices.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/services/Storage.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/video/CameraInput.h"
#include "platform/video/EngineRecordingClock.h"
#include "platform/video/Mp4Recorder.h"
#include "recording/CaptureTarget.h"
#include "recording/Publishing.h"
#include "recording/Recorder.h"

namespace gr {

Record::Record() = default;
Record::~Record() = default;

std::string Record::proposed_name(bool gif) { return proposed_output_name(gif); }

Camera* Record::camera() const { return camera_.get(); }
const Animator* Record::animator() const { return animator_.get(); }
Recorder* Record::gif_recorder() const { return gif_recorder_.get(); }

Routine Record::refresh_media_index(std::string file) { return delayed_media_scan(std::move(file)); }

void Record::preview() { replay(path_); }

void Record::replay(std::string file) { play_full_screen(file); }

bool Record::open_video() { return send_view_intent(JavaBridge::current(), path_, "video/mp4").ok(); }

void Record::preview_gif() { (void)open_gif(); }

bool Record::open_gif() { return send_view_intent(JavaBridge::current(), last_file_, "image/gif").ok(); }

void Record::share() { (void)send_share_intent(JavaBridge::current(), path_, "video/mp4"); }

void Record::start() {
  // Construction-time value: the engine's services exist only once the component is attached.
  data_folder_ = service<Storage>().data_folder();
  install_gif_handlers();
  // On the desktop the app always keeps running in the background; nothing to switch.
  if (auto* camera = game_object().get_component<Camera>()) camera_ = Ref<Camera>(camera);
  last_file_ = "";
}

void Record::install_gif_handlers() {
  Recorder* recorder = game_object().get_component<Recorder>();
  gif_recorder_ = Ref<Recorder>(recorder);
  if (!recorder) return;
  recorder->set_capture_target(capture_view_.get());
  // The recorder calls these on the main thread; this component may be gone by then.
  const ComponentRef self = ref();
  recorder->on_frames_read = [self] {
    if (auto* r = Ref<Record>(self).get()) r->on_gif_frames_read();
  };
  recorder->on_save_progress = [self](int id, float fraction) {
    if (auto* r = Ref<Record>(self).get()) r->on_gif_progress(id, fraction);
  };
  recorder->on_saved = [self](int id, const std::string& file) {
    if (auto* r = Ref<Record>(self).get()) r->on_gif_saved(id, file);
  };
}

void Record::update() {
  if (!progress_frozen_ && progress_bar_) progress_bar_->transform().set_local_scale({save_progress_ / 100.0f, 1, 0});
}

void Record::set_status(const std::string& text) {
  if (status_text_) status_text_->text = text;
}

void Record::start_recording(std::string state_name, bool gif) {
  // A second start would replace the running recorder under its own finish step.
  if (capture_routine_ && engine().is_running(capture_routine_)) {
    Log::warning("getCap: a recording is already running; this call is ignored and that recording goes on");
    return;
  }
  recording_gif_ = gif;
  if (path_.empty()) {
    path_ = work_folder(data_folder_) + "/" + proposed_name(recording_gif_);
    std::error_code ec;
    if (!std::filesystem::exists(data_folder_, ec)) std::filesystem::create_directories(data_folder_, ec);
  }
  animator_->speed = speed_slider_->value();
  // The first step runs at once and may already have started the capture routine itself.
  const RoutineId starting = start_routine(begin_recording(std::move(state_name)));
  if (!engine().is_running(capture_routine_)) capture_routine_ = starting;
}

Routine Record::begin_recording(std::string state_name) {
  animator_->speed = speed_slider_->value();
  animator_->stop();
  if (progress_bar_) progress_bar_->game_object().set_active(false);
  set_status("Starting export");
  if (delayed_start_) {
    co_await end_of_frame();
    co_await end_of_frame();
    co_await end_of_frame();
  }
  capture_routine_ = start_routine(record_frames(std::move(state_name)));
}

namespace {

void require_writable_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The way the file will be written: a temporary beside it, removed again at once.
  auto probe = PublishTemporary::beside(folder / "probe");
  if (!probe)
    throw std::runtime_error("cannot save the GIF in " + folder.string() + ": " + probe.error() +
                             " (is the storage writable?)");
}

}  // namespace

Routine Record::record_frames(std::string state_name) {
  Board& board = service<Board>();
  animator_->set_enabled(true);
  if (auto prepared = prepare_scratch_folder(data_folder_); !prepared) throw std::runtime_error(prepared.error());
  if (GameObject* hide = ObjectHandle(canvas_to_hide_).get()) hide->set_active(false);
  camera_->transform().set_position({5000, 0, 0});
  composition_canvas_->set_render_mode(RenderMode::WorldSpace);
  composition_canvas_->world_camera = camera_;
  composition_canvas_->transform().set_position({5000, 0, 10});
  composition_canvas_->transform().set_local_scale({1, 1, 1});
  log_screen_value(board);
  CaptureTarget& view = *capture_view_;
  if (!view.texture()) view.init();
  capture_width_ = view.texture()->width();
  capture_height_ = view.texture()->height();

  if (recording_gif_) {
    // The GIF is written only after the whole clip: a folder it cannot be written into (read-only
    // storage) is found now, before the recording, not at its end.
    require_writable_folder(std::filesystem::path(path_).parent_path());
    // A half-size capture texture for the GIF; the recording camera draws into it.
    view.use_half_size(*camera_);
    co_await end_of_frame();
    // The capture texture keeps its size until the save below: the frames can be encoded as they
    // are taken, and the recording keeps their GIF data instead of their pixels.
    gif_recorder_->encode_while_recording = true;
    gif_recorder_->setup(false, capture_width_ / 2, capture_height_ / 2, 8, 256, 0, 20);
    gif_recorder_->record();
    Log::info("gif recording");
    co_await play_until_stop(state_name);
    gif_recorder_->save();
    save_progress_ = 0;
    // The full-size capture texture is the capture target again; the camera draws to the screen.
    if (CaptureTarget* target = capture_view_.get()) target->restore();
    camera_->target_texture = nullptr;
    co_return;
  }

  Log::info(std::to_string(capture_width_) + " " + std::to_string(capture_height_) + path_);
  Engine* engine_ptr = &engine();
  recording_clock_ = std::make_unique<EngineRecordingClock>([engine_ptr] { return engine_ptr->time().unscaled_time; });
  Mp4Recorder::Settings settings;
  settings.width = capture_width_;
  settings.height = capture_height_;
  settings.frame_rate = 30.0f;
  settings.audio_sample_rate = 0;
  settings.audio_channel_count = 0;
  settings.bit_rate = 5909760;
  settings.key_frame_interval = 3.0f;
  settings.output_folder = data_folder_;
  settings.hold_repeated_frames = hold_repeated_frames;
  auto made = Mp4Recorder::create(std::move(settings));
  if (!made) throw std::runtime_error("the MP4 recorder could not start: " + made.error());
  mp4_recorder_ = std::move(made).value();
  // On the wall clock, the frame in which the encoder opened carries the time the frame began,
  // before the opening (x264's set-up takes tens of milliseconds): its picture would be stamped
  // too early and the slots after it left empty. The capture begins with the next frame.
  if (engine().clock().is_realtime()) co_await next_frame();
  camera_input_ = std::make_unique<CameraInput>(*mp4_recorder_, *recording_clock_, std::vector<Camera*>{camera_.get()},
                                                capture_width_, capture_height_);
  Log::info("recording");
  co_await play_until_stop(state_name);
  co_await finish_mp4();
}

Routine Record::play_until_stop(std::string state_name) {
  animator_->set_enabled(true);
  animator_->stop();
  co_await end_of_frame();
  animation_running_ = true;
  if (animator_) animator_->play(state_name);
  co_await end_of_frame();
  co_await end_of_frame();
  co_await end_of_frame();
  co_await end_of_frame();
  auto stop_asked = [this] { return capture_view_->stop_requested(); };
  co_await until(stop_asked);
}

Routine Record::finish_mp4() {
  if (camera_input_) camera_input_->dispose();
  camera_input_.reset();
  // Finishing waits for the encoder to flush and write the index: a background job, which owns the
  // recorder from here on.
  auto finish = [recorder = std::move(mp4_recorder_)] { return recorder->finish(); };
  const Result<std::string> finished = co_await background("mp4-finish", finish);
  animation_running_ = false;
  // Without a file there is nothing to publish. The graph hears nothing (as with any failure of a
  // routine), and the log says why.
  if (!finished) throw std::runtime_error("the MP4 recording failed: " + finished.error());
  path_ = finished.value();
  Log::info("Saved recording to: " + path_);
  if (file_exists(path_)) request_media_scan(JavaBridge::current(), path_);
  Log::info(path_);
  last_file_ = path_;
  service<Board>().get_string(board_names::kPublishedPath)->set(path_);
  camera_->target_texture = nullptr;
  // The input target's clean-up: nothing of ours hangs off that raw image, so there is nothing to remove.
  if (results_graph_) results_graph_->send_event(board_names::kMp4Saved);
}

Routine Record::prepare_preview(std::string state_name, bool gif) {
  recording_gif_ = gif;
  if (animator_) animator_->stop();
  if (animator_) animator_->speed = speed_slider_->value();
  co_await end_of_frame();
  if (animator_) animator_->stop();
  if (RenderServices::installed(engine())) service<RenderTexturePool>().release_unused();
  co_await end_of_frame();
  start_routine(hold_state(std::move(state_name)));
}

Routine Record::hold_state(std::string state_name) {
  co_await end_of_frame();
  if (animator_) animator_->play(state_name);
  co_await end_of_frame();
  start_routine(hold_state(std::move(state_name)));
}

void Record::stop_gif_recording() {
  Recorder* recorder = gif_recorder_.get();
  if (!recorder) {
    if (stop_step_graph_) stop_step_graph_->send_event(board_names::kNothingToStop);
    return;
  }
  recorder->save();
  save_progress_ = 0;
  set_status("Progressing images");
  if (progress_bar_) progress_bar_->game_object().set_active(true);
}

void Record::on_gif_frames_read() { saving_gif_ = true; }

void Record::on_gif_progress(int /*id*/, float fraction) { save_progress_ = fraction * 100.0f; }

void Record::on_gif_saved(int /*id*/, std::string saved_path) {
  Log::info("DONE " + path_);
  path_ = saved_path;
  saving_gif_ = false;
  last_file_ = saved_path;
  service<Board>().get_string(board_names::kPublishedPath)->set(path_);
  if (results_graph_) results_graph_->send_event(board_names::kGifSaved);
}

JavaHandle& Record::frame_helper() {
  if (!frame_helper_) frame_helper_ = JavaBridge::current().new_object("com.pellam.framewright.FramewrightVideo");
  return frame_helper_;
}

void Record::on_application_pause(bool /*paused*/) {
  if (!animation_running_) return;
  frame_helper().call("stopRender");
  if (file_exists(path_)) request_media_scan(JavaBridge::current(), path_);
}

void Record::on_destroy() {
  try {
    if (Recorder* recorder = gif_recorder_.get()) recorder->flush_memory();
  } catch (...) {
    // Freeing the GIF recorder's memory never lets an error escape.
  }
}

}  // namespace gr
