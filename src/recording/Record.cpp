#include "recording/Record.h"

#include <filesystem>
#include <sstream>

#include "board/BoardNames.h"
#include "board/WorkFolder.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaValue.h"
#include "platform/media/CameraInput.h"
#include "platform/media/EngineRecordingClock.h"
#include "platform/media/Mp4Recorder.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderServices.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/services/Storage.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "recording/CaptureTarget.h"
#include "recording/Publishing.h"
#include "recording/Recorder.h"

namespace gr {

Record::Record() = default;
Record::~Record() = default;

std::string Record::GenerateVideoName(bool isGif) { return proposed_output_name(isGif); }

Routine Record::refreshDB(std::string localpath) { return delayed_media_scan(std::move(localpath)); }

void Record::previewNow() { OnReplay(path); }

void Record::OnReplay(std::string localPath) { play_full_screen(localPath); }

bool Record::openUrl() { return send_view_intent(JavaBridge::current(), path, "video/mp4").ok(); }

void Record::previewGif() { (void)openUrlGIF(); }

bool Record::openUrlGIF() { return send_view_intent(JavaBridge::current(), m_LastFile, "image/gif").ok(); }

void Record::shareitNow() { (void)send_share_intent(JavaBridge::current(), path, "video/mp4"); }

void Record::start() {
  // Construction-time value: the engine's services exist only once the component is attached.
  folderVideo = engine().service<Storage>().data_folder();
  install_gif_handlers();
  // On the desktop the app always keeps running in the background; nothing to switch.
  if (auto* camera = game_object().get_component<Camera>()) cam = Ref<Camera>(camera);
  vsyncprevious = 0;
  m_LastFile = "";
}

void Record::install_gif_handlers() {
  Recorder* recorder = game_object().get_component<Recorder>();
  m_Recorder = Ref<Recorder>(recorder);
  if (!recorder) return;
  // The recorder calls these on the main thread; this component may be gone by then.
  const ComponentRef self = ref();
  recorder->OnPreProcessingDone = [self] {
    if (auto* r = Ref<Record>(self).get()) r->OnProcessingDone();
  };
  recorder->OnFileSaveProgress = [self](int id, float fraction) {
    if (auto* r = Ref<Record>(self).get()) r->OnFileSaveProgress(id, fraction);
  };
  recorder->OnFileSaved = [self](int id, const std::string& file) {
    if (auto* r = Ref<Record>(self).get()) r->OnFileSaved(id, file);
  };
}

void Record::update() {
  if (!savedVid && progressBar) progressBar->transform().set_local_scale({m_Progress / 100.0f, 1, 0});
}

void Record::set_status(const std::string& text) {
  if (reportText) reportText->text = text;
}

void Record::getCap(std::string nnname, bool _gifRec) {
  // A second start would replace the running recorder under its own finish step.
  if (capture_routine_ && engine().is_running(capture_routine_)) {
    Log::warning("getCap: a recording is already running; this call is ignored and that recording goes on");
    return;
  }
  gifRec = _gifRec;
  if (path.empty()) {
    path = work_folder(folderVideo) + "/" + GenerateVideoName(gifRec);
    std::error_code ec;
    if (!std::filesystem::exists(folderVideo, ec)) std::filesystem::create_directories(folderVideo, ec);
  }
  anim->speed = sliderTime->value();
  // The first step runs at once and may already have started the capture routine itself.
  const RoutineId starting = start_routine(startRecord(std::move(nnname)));
  if (!engine().is_running(capture_routine_)) capture_routine_ = starting;
}

Routine Record::startRecord(std::string namenim) {
  anim->speed = sliderTime->value();
  anim->stop();
  if (progressBar) progressBar->game_object().set_active(false);
  set_status("Starting export");
  if (sceneChoice) {
    co_await end_of_frame();
    co_await end_of_frame();
    co_await end_of_frame();
  }
  capture_routine_ = start_routine(videoFrame(std::move(namenim)));
}

Routine Record::videoFrame(std::string namenim) {
  Board& board = service<Board>();
  anim->set_enabled(true);
  prepare_scratch_folder(folderVideo);
  if (GameObject* hide = ObjectHandle(hideCanvas).get()) hide->set_active(false);
  cam->transform().set_position({5000, 0, 0});
  playCanvas->renderMode = RenderMode::WorldSpace;
  playCanvas->worldCamera = cam;
  playCanvas->transform().set_position({5000, 0, 10});
  playCanvas->transform().set_local_scale({1, 1, 1});
  log_screen_value(board);
  // A GIF recording destroys the capture target when it ends; a later recording makes a new one
  // instead of reading the size of a texture that is gone.
  if (!bloblo->rt) bloblo->init();
  wid = bloblo->rt->width();
  hei = bloblo->rt->height();

  if (gifRec) {
    // The capture target becomes half size; the camera draws into it.
    bloblo->rt = service<RenderTexturePool>().get_temporary(wid / 2, hei / 2, 24);
    cam->set_target_texture(bloblo->rt);
    co_await end_of_frame();
    m_Recorder->Setup(false, wid / 2, hei / 2, 8, 256, 0, 20);
    m_Recorder->Record();
    Log::info("gif recording");
    co_await playUntilStop(namenim);
    m_Recorder->Save();
    m_Progress = 0;
    if (bloblo->rt) {
      service<RenderTexturePool>().release_temporary(bloblo->rt);
      bloblo->rt.reset();
    }
    cam->set_target_texture(nullptr);
    co_return;
  }

  Log::info(std::to_string(wid) + " " + std::to_string(hei) + " " + path);
  Engine* engine_ptr = &engine();
  recordingClock = std::make_unique<EngineRecordingClock>([engine_ptr] { return engine_ptr->time().unscaled_time; });
  auto made = Mp4Recorder::create(wid, hei, 30.0f, 0, 0, 5909760, 3.0f, folderVideo);
  if (!made) throw std::runtime_error("the MP4 recorder could not start: " + made.error());
  videoRecorder = std::move(made).value();
  cameraInput = std::make_unique<CameraInput>(*videoRecorder, *recordingClock, std::vector<Camera*>{cam.get()}, wid, hei);
  Log::info("recording");
  co_await playUntilStop(namenim);
  co_await stopRecok();
}

Routine Record::playUntilStop(std::string namenim) {
  anim->set_enabled(true);
  anim->stop();
  co_await end_of_frame();
  recNownow = true;
  if (anim) anim->play(namenim);
  reListNow = false;
  co_await end_of_frame();
  indexTemp = 0;
  fileTemp = "temp";
  co_await end_of_frame();
  co_await end_of_frame();
  co_await end_of_frame();
  auto stop_asked = [this] { return bloblo->stopNow; };
  co_await until(stop_asked);
}

Routine Record::stopRecok() {
  if (cameraInput) cameraInput->dispose();
  cameraInput.reset();
  // Finishing waits for the encoder to flush and write the index: a background job, which owns the
  // recorder from here on.
  auto finish = [recorder = std::move(videoRecorder)] { return recorder->finish(); };
  const Result<std::string> finished = co_await background("mp4-finish", finish);
  recNownow = false;
  // Without a file there is nothing to publish. The graph hears nothing (as with any failure of a
  // routine), and the log says why.
  if (!finished) throw std::runtime_error("the MP4 recording failed: " + finished.error());
  path = finished.value();
  Log::info("Saved recording to: " + path);
  if (file_exists(path)) request_media_scan(JavaBridge::current(), path);
  Log::info(path);
  m_LastFile = path;
  service<Board>().get_string(board_names::kPublishedPath)->set(path);
  cam->set_target_texture(nullptr);
  // `inputTarget`'s clean-up: nothing of ours hangs off that raw image, so there is nothing to remove.
  if (behavior) behavior->send_event(board_names::kMp4Saved);
}

Routine Record::rendernow(std::string nname, bool isGif) {
  gifRec = isGif;
  if (anim) anim->stop();
  anim->speed = sliderTime->value();
  co_await end_of_frame();
  if (anim) anim->stop();
  if (RenderServices::installed(engine())) service<RenderTexturePool>().release_unused();
  co_await end_of_frame();
  start_routine(checkRec(std::move(nname)));
}

Routine Record::checkRec(std::string nname) {
  co_await end_of_frame();
  if (anim) anim->play(nname);
  co_await end_of_frame();
  start_routine(checkRec(std::move(nname)));
}

void Record::stopRecording() {
  Recorder* recorder = m_Recorder.get();
  if (!recorder) {
    if (stepStop) stepStop->send_event(board_names::kNothingToStop);
    return;
  }
  recorder->Save();
  m_Progress = 0;
  set_status("Progressing images");
  if (progressBar) progressBar->game_object().set_active(true);
}

void Record::OnProcessingDone() { m_IsSaving = true; }

void Record::OnFileSaveProgress(int /*id*/, float percent) { m_Progress = percent * 100.0f; }

void Record::OnFileSaved(int /*id*/, std::string filepath) {
  Log::info("DONE " + path);
  path = filepath;
  m_IsSaving = false;
  m_LastFile = filepath;
  service<Board>().get_string(board_names::kPublishedPath)->set(path);
  if (behavior) behavior->send_event(board_names::kGifSaved);
}

JavaHandle& Record::GetJavaObject() {
  if (!javaObj) javaObj = JavaBridge::current().new_object("com.pellam.framewright.FramewrightVideo");
  return javaObj;
}

void Record::on_application_pause(bool /*paused*/) {
  if (!recNownow) return;
  GetJavaObject().call("stopRender");
  if (file_exists(path)) request_media_scan(JavaBridge::current(), path);
}

void Record::on_destroy() {
  try {
    if (Recorder* recorder = m_Recorder.get()) recorder->FlushMemory();
  } catch (...) {
    // Freeing the GIF recorder's memory never lets an error escape.
  }
}

}  // namespace gr
