#include "recording/Recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "board/BoardNames.h"
#include "board/WorkFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/Board.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderServices.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/render/Texture2D.h"
#include "platform/services/Storage.h"
#include "recording/CaptureTarget.h"
#include "recording/gif/FrameDelay.h"
#include "recording/gif/GifEncoder.h"
#include "recording/gif/Worker.h"

namespace gr {
Recorder::Recorder() = default;

Recorder::~Recorder() {
  // Workers own their frames and files; let each finish its file rather than cut it short.
  WaitForWorkers();
}

void Recorder::awake() { Init(); }

void Recorder::Init() {
  if (auto* view = engine().find_first_of_type<CaptureTarget>()) mView = Ref<CaptureTarget>(view);
  m_State = RecorderState::Paused;
  ComputeHeight();
  m_MaxFrameCount = static_cast<int>(RoundHalfEven(static_cast<double>(m_BufferSize) * m_FramePerSecond));
  m_Time = 0;
  m_TimePerFrame = 1.0f / static_cast<float>(m_FramePerSecond);
  if (SaveFolder.empty()) {
    SaveFolder = work_folder(engine().service<Storage>().data_folder());
    std::error_code ec;
    if (!std::filesystem::exists(SaveFolder, ec)) std::filesystem::create_directories(SaveFolder, ec);
  }
}

void Recorder::ComputeHeight() {
  if (m_AutoAspect) {
    auto* camera = game_object().get_component<Camera>();
    const float aspect = camera ? camera->aspect() : 1.0f;
    m_Height = static_cast<int>(RoundHalfEven(static_cast<double>(m_Width) / aspect));
    return;
  }
  CaptureTarget* view = mView.get();
  if (!view || !view->rt) return;
  if (service<Board>().get_bool(board_names::kSquare)->as_bool()) {
    m_Width = m_Height = view->rt->height();
  } else {
    m_Width = view->rt->width();
    m_Height = view->rt->height();
  }
}

void Recorder::Setup(bool autoAspect, int width, int height, int fps, float bufferSize, int repeat, int quality) {
  if (m_State == RecorderState::PreProcessing) {
    Log::warning("Attempting to setup the component during the pre-processing step.");
    return;
  }
  FlushMemory();
  m_AutoAspect = autoAspect;
  // The field annotations (minimums and ranges) apply through the reflection table.
  set_field(*this, "m_Width", width);
  if (autoAspect) set_field(*this, "m_Height", height);
  set_field(*this, "m_FramePerSecond", fps);
  set_field(*this, "m_BufferSize", bufferSize);
  set_field(*this, "m_Repeat", repeat);
  set_field(*this, "m_Quality", quality);
  Init();
}

void Recorder::Record() {
  if (m_State == RecorderState::PreProcessing) {
    Log::warning("Attempting to resume recording during the pre-processing step.");
    return;
  }
  m_State = RecorderState::Recording;
}

void Recorder::Pause() {
  if (m_State == RecorderState::PreProcessing) {
    Log::warning(
        "Attempting to pause recording during the pre-processing step. The recorder is automatically paused when "
        "pre-processing.");
    return;
  }
  m_State = RecorderState::Paused;
}

void Recorder::Save() { Save(GenerateFileName()); }

void Recorder::Save(std::string filename) {
  if (m_State == RecorderState::PreProcessing) {
    Log::warning("Attempting to save during the pre-processing step.");
    return;
  }
  if (m_Frames.empty()) {
    Log::warning("Nothing to save. Maybe you forgot to start the recorder ?");
    return;
  }
  m_State = RecorderState::PreProcessing;
  if (filename.empty()) filename = GenerateFileName();
  start_routine(PreProcess(std::move(filename)));
}

void Recorder::FlushMemory() {
  if (m_State == RecorderState::PreProcessing) {
    Log::warning("Attempting to flush memory during the pre-processing step.");
    return;
  }
  Init();
  m_RecycledRenderTexture.reset();
  m_Frames.clear();
}

std::string Recorder::GenerateFileName() const {
  std::string name = gif_capture_name();
  if (name.size() > 4 && name.ends_with(".gif")) name.resize(name.size() - 4);
  return name;
}

float Recorder::EstimatedMemoryUse() const {
  return m_BufferSize * static_cast<float>(m_FramePerSecond) *
         (static_cast<float>(m_Width) * static_cast<float>(m_Height) * 4.0f) / 1048576.0f;
}

int Recorder::AutomaticWorkerThreads(std::size_t frames) {
  const std::size_t cores = std::max(1u, WorkerThread::hardware_threads());
  return static_cast<int>(std::clamp<std::size_t>(frames / kFramesPerHelper, 1, cores));
}

std::size_t Recorder::RunningWorkers() const {
  std::size_t n = 0;
  for (const auto& w : workers_)
    if (!w->IsDone()) ++n;
  return n;
}

void Recorder::WaitForWorkers() {
  for (auto& w : workers_) w->Wait();
}

void Recorder::CancelSaves() {
  for (auto& w : workers_) w->Cancel();
}

void Recorder::on_render_image(RenderTexture& source, RenderTexture& destination) {
  (void)source;
  if (notGif) return;
  CaptureTarget* view = mView.get();
  if (!view || !view->rt) return;  // without a converter view nothing happens at render time
  const RenderTexture& captured = *view->rt;
  if (m_State == RecorderState::Recording) {
    m_Time += static_cast<float>(engine().time().unscaled_delta_time);
    if (m_Time >= m_TimePerFrame) {
      RenderTexturePtr frame;
      if (static_cast<int>(m_Frames.size()) >= m_MaxFrameCount && !m_Frames.empty()) {
        frame = std::move(m_Frames.front());
        m_Frames.pop_front();
      } else {
        frame = std::move(m_RecycledRenderTexture);
      }
      m_RecycledRenderTexture.reset();
      m_Time -= m_TimePerFrame;
      if (!frame || frame->width() != captured.width() || frame->height() != captured.height())
        frame = RenderTexture::create(captured.width(), captured.height(), 0);
      Graphics::copy_texture(captured, *frame);
      m_Frames.push_back(std::move(frame));
      Log::info("recnow");
    }
  }
  // The camera shows the view texture, scaled to whatever it draws into.
  if (&captured != &destination) Graphics::blit(captured, destination);
}

Routine Recorder::PreProcess(std::string filename) {
  const std::string path = SaveFolder + "/" + filename + ".gif";
  std::vector<GifFrame> frames;
  frames.reserve(m_Frames.size());
  CaptureTarget* view = mView.get();
  const int w = view && view->rt ? view->rt->width() : (m_Frames.empty() ? 0 : m_Frames.front()->width());
  const int h = view && view->rt ? view->rt->height() : (m_Frames.empty() ? 0 : m_Frames.front()->height());
  std::shared_ptr<Texture2D> readable;
  // A read-back that fails (a frame larger than the capture target has become, say) ends the save
  // with the error in the log; without this the recorder would stay in PreProcessing and refuse
  // every later call.
  std::string failure;
  try {
    readable = Texture2D::create(w, h, TextureFormat::RGB24, false);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  while (failure.empty() && !m_Frames.empty()) {
    try {
      RenderTexturePtr frame = std::move(m_Frames.front());
      m_Frames.pop_front();
      RenderTexture::set_active(frame);
      readable->read_pixels({0, 0, frame->width(), frame->height()}, 0, 0);
      readable->apply();
      RenderTexture::set_active(nullptr);
      frame.reset();  // the frame texture goes as soon as it has been read
      if (RenderServices::installed(engine())) service<RenderTexturePool>().release_unused();
      GifFrame gif;
      gif.Width = readable->width();
      gif.Height = readable->height();
      const auto pixels = readable->get_pixels32();
      // Both are four bytes R, G, B, A in memory: the read-back goes over as it is.
      static_assert(sizeof(Rgba8) == sizeof(Color32));
      gif.Data.resize(pixels.size());
      std::memcpy(static_cast<void*>(gif.Data.data()), pixels.data(), pixels.size() * sizeof(Color32));
      frames.push_back(std::move(gif));
    } catch (const std::exception& e) {
      RenderTexture::set_active(nullptr);
      failure = e.what();
      break;
    }
    co_await next_frame();
  }
  if (!failure.empty()) {
    m_Frames.clear();
    m_State = RecorderState::Paused;
    Log::error("Could not read the recorded frames back for the gif " + path + ": " + failure);
    co_return;
  }
  try {
    readable.reset();
  } catch (const std::exception& e) {
    Log::error(e.what());
  }
  m_State = RecorderState::Paused;
  if (OnPreProcessingDone) OnPreProcessingDone();

  GifEncoder encoder(m_Repeat, m_Quality);
  encoder.SetDelay(static_cast<int>(RoundHalfEven(static_cast<double>(m_TimePerFrame * 1000.0f))));
  auto worker = std::make_unique<Worker>(WorkerPriority);
  worker->SetEncoder(std::move(encoder));
  const int threads = WorkerThreads != 0 ? WorkerThreads : AutomaticWorkerThreads(frames.size());
  worker->SetFrames(std::move(frames));
  worker->SetFilePath(path);
  // The worker reports on its own thread; the handlers run on the main thread, and only while this
  // recorder is still there.
  Engine* engine_ptr = &engine();
  const ComponentRef self = ref();
  worker->SetOnFileSaved([engine_ptr, self](int id, const std::string& file) {
    engine_ptr->post_for(self, [self, id, file] {
      if (Recorder* recorder = Ref<Recorder>(self).get(); recorder && recorder->OnFileSaved) recorder->OnFileSaved(id, file);
    });
  });
  worker->SetOnFileSaveProgress([engine_ptr, self](int id, float fraction) {
    engine_ptr->post_for(self, [self, id, fraction] {
      if (Recorder* recorder = Ref<Recorder>(self).get(); recorder && recorder->OnFileSaveProgress)
        recorder->OnFileSaveProgress(id, fraction);
    });
  });
  worker->SetThreadCount(threads);
  worker->Start();
  // Forget workers that are done; keep the running ones so the component can wait for them.
  std::erase_if(workers_, [](const std::unique_ptr<Worker>& w) { return w->IsDone(); });
  workers_.push_back(std::move(worker));
}

void Recorder::on_destroy() {
  try {
    FlushMemory();
  } catch (const std::exception& e) {
    Log::error(e.what());
  }
}

}  // namespace gr
