#pragma once
// The GIF frame recorder: a component on a camera that samples the capture target (`rt` of the
// first converter view in the scene) at a fixed rate into a bounded ring of frame textures and,
// on `Save`, reads them back one frame per engine frame and hands them to a `Worker` thread that
// encodes the GIF.
//
// Wrong-state calls are refused with a warning in the log and no other effect. Settings are
// limited by their annotations when `Setup` stores them (minimums, ranges). The three
// notification slots hold one handler each; whoever sets them last receives them. All three run on
// the main thread: the worker's progress and saved notifications are handed over through the
// main-thread queue (a frame later) and dropped when the recorder is gone by then.
//
// Memory: at most `m_MaxFrameCount` frame textures of the capture target's size; once the ring is
// full each new frame reuses the oldest texture.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/WorkerThread.h"
#include "platform/render/RenderTexture.h"
#include "recording/RecorderState.h"

namespace gr {

class CaptureTarget;
class Worker;

class Recorder : public Component {
 public:
  using PreProcessingDoneHandler = std::function<void()>;
  using FileSaveProgressHandler = std::function<void(int id, float fraction)>;
  using FileSavedHandler = std::function<void(int id, const std::string& path)>;

  // Settings (scene data); limits are applied by Setup.
  int m_Width = 320;
  int m_Height = 200;
  bool m_AutoAspect = true;
  int m_FramePerSecond = 8;
  int m_Repeat = 0;
  int m_Quality = 15;
  float m_BufferSize = 3;
  bool notGif = false;

  Recorder();
  ~Recorder() override;

  RecorderState State() const { return m_State; }
  std::string SaveFolder;
  ThreadPriority WorkerPriority = ThreadPriority::BelowNormal;
  // Threads each worker encodes with (1: the worker's own; 0: automatic, see AutomaticWorkerThreads).
  // Same bytes either way.
  int WorkerThreads = 0;
  // Frames a helper thread must have to itself before the automatic count adds it.
  static constexpr std::size_t kFramesPerHelper = 16;
  // One thread per core, but at most one per kFramesPerHelper frames: each encoding thread holds
  // working memory of most of a 640x360 frame, and on a short GIF more threads save only a few
  // hundredths of a second (docs/PERFORMANCE.md, record benchmarks).
  static int AutomaticWorkerThreads(std::size_t frames);

  PreProcessingDoneHandler OnPreProcessingDone;
  FileSaveProgressHandler OnFileSaveProgress;
  FileSavedHandler OnFileSaved;

  void Setup(bool autoAspect, int width, int height, int fps, float bufferSize, int repeat, int quality);
  void Record();
  void Pause();
  void Save();
  void Save(std::string filename);
  void FlushMemory();
  std::string GenerateFileName() const;
  float EstimatedMemoryUse() const;

  int MaxFrameCount() const { return m_MaxFrameCount; }
  std::size_t QueuedFrames() const { return m_Frames.size(); }
  // Workers started by this recorder that are still encoding (they finish on their own).
  std::size_t RunningWorkers() const;
  // Waits for every worker this recorder started (tests, shutdown).
  void WaitForWorkers();
  // Tells every running worker to stop without saving (the run is being ended); they remove
  // their temporary files. Does not wait.
  void CancelSaves();

  void awake() override;
  void on_render_image(RenderTexture& source, RenderTexture& destination) override;
  void on_destroy() override;

 private:
  void Init();
  void ComputeHeight();
  Routine PreProcess(std::string filename);

  RecorderState m_State = RecorderState::Paused;
  int m_MaxFrameCount = 0;
  float m_Time = 0;
  float m_TimePerFrame = 0;
  std::deque<RenderTexturePtr> m_Frames;
  RenderTexturePtr m_RecycledRenderTexture;
  Ref<CaptureTarget> mView;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace gr
