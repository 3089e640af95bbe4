#pragma once
// The GIF frame recorder: a component on a camera that samples its capture target (the texture of
// the CaptureTarget it is given) at a fixed rate into a bounded ring of frame textures and, on
// `save`, reads them back one frame per engine frame and hands them to a `Worker` thread that
// encodes the GIF.
//
// Wrong-state calls are refused with a warning in the log and no other effect. Settings are
// limited by their annotations when `setup` stores them (minimums, ranges). The three notification
// slots hold one handler each; whoever sets them last receives them. All three run on the main
// thread: the worker's progress and saved notifications are handed over through the main-thread
// queue (a frame later) and dropped when the recorder is gone by then.
//
// Memory: at most `max_frame_count()` frame textures of the capture target's size; once the ring is
// full each new frame reuses the oldest texture.
//
// Encoding while recording (`encode_while_recording`, set by the canvas recording): each frame
// taken is copied into one of a few reused buffers and encoded at once on a helper thread
// (EarlyEncoder); the ring then keeps the frame's encoded data, a few kilobytes, instead of a
// texture, and `save` only writes them (same bytes); having nothing to read back for such a frame,
// the save does not wait an engine frame for it. On the fixed step a frame waits for a free
// buffer; on the wall clock a frame that finds none is kept as a texture, as are the frames
// taken once the ring has dropped one (so that a recording longer than the ring encodes at most
// one ring of frames for nothing). The owner keeps the capture target's size until `save`: frames
// encoded at another size than the target has at the save cannot be read back, and the save
// fails with an error saying so.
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
#include "recording/gif/EarlyEncoder.h"

namespace gr {

class CaptureTarget;
class Worker;

class Recorder : public Component {
 public:
  using FramesReadHandler = std::function<void()>;
  using SaveProgressHandler = std::function<void(int id, float fraction)>;
  using SavedHandler = std::function<void(int id, const std::string& path)>;

  Recorder();
  ~Recorder() override;

  // The capture target whose texture is sampled (without one nothing is captured).
  void set_capture_target(CaptureTarget* target);

  void setup(bool auto_aspect, int width, int height, int fps, float buffer_seconds, int repeat, int quality);
  void record();
  void pause();
  // Reads the frames back and encodes them into `<folder>/<name>.gif` (the proposed name when empty).
  void save(std::string name = {});
  void flush_memory();
  std::string proposed_file_name() const;
  // Megabytes the ring of frames takes when full.
  float estimated_memory_mb() const;

  RecorderState state() const { return state_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int frames_per_second() const { return frames_per_second_; }
  int repeat() const { return repeat_; }
  int quality() const { return quality_; }
  float buffer_seconds() const { return buffer_seconds_; }
  void set_capture_disabled(bool disabled) { not_gif_ = disabled; }
  int max_frame_count() const { return max_frame_count_; }
  std::size_t queued_frames() const { return frames_.size(); }
  // Workers started by this recorder that are still encoding (they finish on their own).
  std::size_t running_workers() const;
  // Waits for every worker this recorder started (tests, shutdown).
  void wait_for_workers();
  // Tells every running worker to stop without saving (the run is being ended) and waits for them;
  // they remove their temporary files. Returns the files of saves that were already published when
  // the stop reached them: a save past its last step is not taken back, and is not lost.
  std::vector<std::string> stop_saves();

  ThreadPriority worker_priority = ThreadPriority::BelowNormal;
  // Threads each worker encodes with (1: the worker's own; 0: automatic, see automatic_worker_threads).
  // Same bytes either way.
  int worker_threads = 0;
  // Palettes chosen for quality (GifEncoder::Path::Best) instead of NeuQuant's alone: slower, and
  // other bytes. Set by `record --gif --best` and `convert --best`.
  bool best_palette = false;
  // See above. Read when a recording takes its first frame, as are best_palette and
  // worker_priority.
  bool encode_while_recording = false;
  // Frames a helper thread must have to itself before the automatic count adds it.
  static constexpr std::size_t kFramesPerHelper = 16;
  // One thread per core, but at most one per kFramesPerHelper frames: each encoding thread holds
  // working memory of most of a 640x360 frame, and on a short GIF more threads save only a few
  // hundredths of a second (docs/PERFORMANCE.md, record benchmarks).
  static int automatic_worker_threads(std::size_t frames);

  FramesReadHandler on_frames_read;
  SaveProgressHandler on_save_progress;
  SavedHandler on_saved;

  void awake() override;
  void on_render_image(RenderTexture& source, RenderTexture& destination) override;
  // Recording, the hooks keep the frame clock and take frames from the capture target: when that
  // is the camera's own target, its picture is needed only in the frames taken (8 of 30 a second).
  // Otherwise the hook only shows the capture target on the camera's picture.
  RenderNeed unseen_render_need(const Camera& camera) const override;
  void on_render_skipped(Camera& camera) override;
  void on_destroy() override;

 private:
  friend void register_recording_types();

  void init();
  // The capture target's texture frames are taken from; null when capture is disabled or there
  // is no target (nothing happens at render time then).
  const RenderTexture* capture_texture() const;
  // Advances the frame clock by this frame and copies the capture target when a frame is due.
  void take_frame_if_due(const RenderTexture& captured);
  float frame_clock_after_this_frame() const;
  void compute_height();
  Routine read_back_and_encode(std::string path);
  // The early encoder of this recording, made with its first frame; null when not encoding early.
  EarlyEncoder* early_encoder();

  // Settings (scene data); limits are applied by setup.
  int width_ = 320;
  int height_ = 200;
  bool auto_aspect_ = true;
  int frames_per_second_ = 8;
  int repeat_ = 0;
  int quality_ = 15;
  float buffer_seconds_ = 3;
  bool not_gif_ = false;  // capture nothing (the camera only shows the capture texture)
  std::string save_folder_;

  RecorderState state_ = RecorderState::Paused;
  int max_frame_count_ = 0;
  float time_ = 0;
  float time_per_frame_ = 0;
  // A frame of the ring: its texture, or (encoding while recording) its place in the early encoder.
  struct TakenFrame {
    RenderTexturePtr texture;
    EarlyEncoder::TicketPtr encoded;
  };
  std::deque<TakenFrame> frames_;
  RenderTexturePtr recycled_texture_;
  std::shared_ptr<EarlyEncoder> early_;
  bool ring_wrapped_ = false;  // the ring has let go of a frame in this recording
  Ref<CaptureTarget> capture_target_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace gr
