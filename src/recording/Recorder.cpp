#include "recording/Recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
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
  wait_for_workers();
}

void Recorder::awake() { init(); }

void Recorder::set_capture_target(CaptureTarget* target) { capture_target_ = Ref<CaptureTarget>(target); }

void Recorder::init() {
  state_ = RecorderState::Paused;
  compute_height();
  max_frame_count_ = static_cast<int>(round_half_even(static_cast<double>(buffer_seconds_) * frames_per_second_));
  time_ = 0;
  time_per_frame_ = 1.0f / static_cast<float>(frames_per_second_);
  if (save_folder_.empty()) {
    save_folder_ = work_folder(engine().service<Storage>().data_folder());
    std::error_code ec;
    if (!std::filesystem::exists(save_folder_, ec)) std::filesystem::create_directories(save_folder_, ec);
  }
}

void Recorder::compute_height() {
  if (auto_aspect_) {
    auto* camera = game_object().get_component<Camera>();
    const float aspect = camera ? camera->aspect() : 1.0f;
    height_ = static_cast<int>(round_half_even(static_cast<double>(width_) / aspect));
    return;
  }
  CaptureTarget* view = capture_target_.get();
  if (!view || !view->texture()) return;
  if (service<Board>().get_bool(board_names::kSquare)->as_bool()) {
    width_ = height_ = view->texture()->height();
  } else {
    width_ = view->texture()->width();
    height_ = view->texture()->height();
  }
}

void Recorder::setup(bool auto_aspect, int width, int height, int fps, float buffer_seconds, int repeat, int quality) {
  if (state_ == RecorderState::PreProcessing) {
    Log::warning("Attempting to setup the component during the pre-processing step.");
    return;
  }
  // Drops the old frames first. The init inside it still works from the old settings, hence the
  // second init at the end.
  flush_memory();
  auto_aspect_ = auto_aspect;
  // The field annotations (minimums and ranges) apply through the reflection table.
  set_field(*this, "m_Width", width);
  if (auto_aspect) set_field(*this, "m_Height", height);
  set_field(*this, "m_FramePerSecond", fps);
  set_field(*this, "m_BufferSize", buffer_seconds);
  set_field(*this, "m_Repeat", repeat);
  set_field(*this, "m_Quality", quality);
  init();
}

void Recorder::record() {
  if (state_ == RecorderState::PreProcessing) {
    Log::warning("Attempting to resume recording during the pre-processing step.");
    return;
  }
  state_ = RecorderState::Recording;
}

void Recorder::pause() {
  if (state_ == RecorderState::PreProcessing) {
    Log::warning(
        "Attempting to pause recording during the pre-processing step. The recorder is automatically paused when "
        "pre-processing.");
    return;
  }
  state_ = RecorderState::Paused;
}

void Recorder::save(std::string filename) {
  if (state_ == RecorderState::PreProcessing) {
    Log::warning("Attempting to save during the pre-processing step.");
    return;
  }
  if (frames_.empty()) {
    Log::warning("Nothing to save. Maybe you forgot to start the recorder ?");
    return;
  }
  // Set before the routine starts: the render hooks capture only while Recording, so no frame
  // joins the queue while it is being drained.
  state_ = RecorderState::PreProcessing;
  if (filename.empty()) filename = proposed_file_name();
  start_routine(read_back_and_encode(save_folder_ + "/" + filename + ".gif"));
}

void Recorder::flush_memory() {
  if (state_ == RecorderState::PreProcessing) {
    Log::warning("Attempting to flush memory during the pre-processing step.");
    return;
  }
  init();
  recycled_texture_.reset();
  frames_.clear();
  early_.reset();  // frames being encoded are finished first (a few milliseconds)
  ring_wrapped_ = false;
}

std::string Recorder::proposed_file_name() const {
  std::string name = gif_capture_name();
  // save appends the extension itself, so it is cut here: clip.gif becomes clip.
  if (name.size() > 4 && name.ends_with(".gif")) name.resize(name.size() - 4);
  return name;
}

// Estimates a full window at four bytes a pixel, not what is held now. At 320 x 200, 15 frames per
// second and 3 seconds, that is 45 frames of 256000 bytes, about 11 MB.
float Recorder::estimated_memory_mb() const {
  return buffer_seconds_ * static_cast<float>(frames_per_second_) *
         (static_cast<float>(width_) * static_cast<float>(height_) * 4.0f) / 1048576.0f;
}

int Recorder::automatic_worker_threads(std::size_t frames) {
  // At least 1, since clamp needs an upper bound no smaller than its lower one.
  const std::size_t cores = std::max(1u, WorkerThread::hardware_threads());
  return static_cast<int>(std::clamp<std::size_t>(frames / kFramesPerHelper, 1, cores));
}

std::size_t Recorder::running_workers() const {
  std::size_t n = 0;
  for (const auto& w : workers_)
    if (!w->done()) ++n;
  return n;
}

void Recorder::wait_for_workers() {
  for (auto& w : workers_) w->wait();
}

std::vector<std::string> Recorder::stop_saves() {
  for (auto& w : workers_) w->cancel();
  wait_for_workers();
  std::vector<std::string> saved;
  for (auto& w : workers_)
    if (w->saved()) saved.push_back(w->saved_path());
  return saved;
}

// Computes the sum without storing it, so unseen_render_need can look ahead and take_frame_if_due
// can then commit the same value. Unscaled time keeps the capture rate independent of the engine's
// time scale.
float Recorder::frame_clock_after_this_frame() const {
  return time_ + static_cast<float>(engine().time().unscaled_delta_time);
}

EarlyEncoder* Recorder::early_encoder() {
  if (!encode_while_recording || ring_wrapped_) return nullptr;
  if (!early_) {
    // Headless, the camera draws only the frames taken, faster than one thread encodes them: a
    // second helper where there is a processor for it. At the save the worker's threads join
    // them for what is left.
    const std::size_t helpers = WorkerThread::hardware_threads() > 2 ? 2 : 1;
    early_ = std::make_shared<EarlyEncoder>(std::clamp(quality_, 1, 100),
                                            best_palette ? GifEncoder::Path::Best : GifEncoder::Path::Fast,
                                            worker_priority, helpers, helpers + 2);
  }
  return early_.get();
}

void Recorder::take_frame_if_due(const RenderTexture& captured) {
  if (state_ != RecorderState::Recording) return;
  time_ = frame_clock_after_this_frame();
  if (time_ < time_per_frame_) return;
  RenderTexturePtr frame;
  if (static_cast<int>(frames_.size()) >= max_frame_count_ && !frames_.empty()) {
    TakenFrame oldest = std::move(frames_.front());
    frames_.pop_front();
    ring_wrapped_ = true;
    if (oldest.encoded && early_) early_->drop(oldest.encoded);
    frame = std::move(oldest.texture);
  } else {
    frame = std::move(recycled_texture_);
  }
  recycled_texture_.reset();
  time_ -= time_per_frame_;
  if (EarlyEncoder* early = early_encoder()) {
    // Both are four bytes R, G, B, A in memory: the pixels go over as they are.
    static_assert(sizeof(Rgba8) == sizeof(Color32));
    const auto pixels = captured.pixels().pixels();
    const std::span<const Color32> colours(reinterpret_cast<const Color32*>(pixels.data()), pixels.size());
    // On the wall clock the app must not wait for the encoder: a frame that finds no free buffer
    // stays a texture (encoded at the save).
    const bool wait = !engine().clock().is_realtime();
    if (auto ticket = early->add_copy(colours, captured.width(), captured.height(), wait)) {
      frames_.push_back(TakenFrame{nullptr, std::move(ticket)});
      Log::info("recnow");
      return;
    }
  }
  if (!frame || frame->width() != captured.width() || frame->height() != captured.height())
    frame = RenderTexture::create(captured.width(), captured.height(), 0);
  Graphics::copy_texture(captured, *frame);
  frames_.push_back(TakenFrame{std::move(frame), nullptr});
  Log::info("recnow");
}

// Null doubles as the off signal: each of the three render-time methods does nothing, or asks for
// nothing, when it gets it.
const RenderTexture* Recorder::capture_texture() const {
  if (not_gif_) return nullptr;
  const CaptureTarget* view = capture_target_.get();
  return view ? view->texture().get() : nullptr;
}

// The source picture is ignored, because frames come from the capture target's texture.
void Recorder::on_render_image(RenderTexture& source, RenderTexture& destination) {
  (void)source;
  const RenderTexture* captured = capture_texture();
  if (!captured) return;  // without a capture target nothing happens at render time
  take_frame_if_due(*captured);
  // The camera shows the view texture, scaled to whatever it draws into.
  if (captured != &destination) Graphics::blit(*captured, destination);
}

Component::RenderNeed Recorder::unseen_render_need(const Camera& camera) const {
  const RenderTexture* captured = capture_texture();
  if (!captured || state_ != RecorderState::Recording) return RenderNeed::None;
  // The same sum and comparison take_frame_if_due makes in this frame's hook.
  const bool frame_due = frame_clock_after_this_frame() >= time_per_frame_;
  const bool captures_own_picture = camera.target_texture.get() == captured;
  return frame_due && captures_own_picture ? RenderNeed::Picture : RenderNeed::Hooks;
}

// Keeps clock and capture going when the render is skipped; only the blit to the destination is
// left out.
void Recorder::on_render_skipped(Camera&) {
  if (const RenderTexture* captured = capture_texture()) take_frame_if_due(*captured);
}

Routine Recorder::read_back_and_encode(std::string path) {
  // Frames encoded while recording (tickets) and those read back now go to the worker through
  // this recording's early encoder; without one the worker gets the frames' pixels.
  std::shared_ptr<EarlyEncoder> early = std::move(early_);
  early_.reset();
  ring_wrapped_ = false;
  std::vector<GifFrame> frames;
  std::vector<EarlyEncoder::TicketPtr> tickets;
  if (!early) frames.reserve(frames_.size());
  else tickets.reserve(frames_.size());
  const auto frame_width = [](const TakenFrame& f) { return f.texture ? f.texture->width() : f.encoded->width(); };
  const auto frame_height = [](const TakenFrame& f) { return f.texture ? f.texture->height() : f.encoded->height(); };
  CaptureTarget* view = capture_target_.get();
  const int w = view && view->texture() ? view->texture()->width() : (frames_.empty() ? 0 : frame_width(frames_.front()));
  const int h = view && view->texture() ? view->texture()->height() : (frames_.empty() ? 0 : frame_height(frames_.front()));
  std::shared_ptr<Texture2D> readable;
  // A read-back that fails (a frame larger than the capture target has become, say) ends the save
  // with the error in the log; without this the recorder would stay in PreProcessing and refuse
  // every later call.
  std::string failure;
  bool readable_behind = false;  // frames went by without passing through `readable`
  try {
    readable = Texture2D::create(w, h, TextureFormat::RGB24, false);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  while (failure.empty() && !frames_.empty()) {
    try {
      TakenFrame taken = std::move(frames_.front());
      frames_.pop_front();
      if (early && (frame_width(taken) != w || frame_height(taken) != h))
        // Encoded as taken: there is nothing left to lay over what the read-back texture holds.
        throw RenderError("a frame of " + std::to_string(frame_width(taken)) + " × " +
                          std::to_string(frame_height(taken)) + " was taken, but the capture target is " +
                          std::to_string(w) + " × " + std::to_string(h) +
                          " now; frames encoded while recording are saved only at the size they were taken at");
      if (taken.encoded) {
        // Nothing to read back: no engine frame to wait for either.
        tickets.push_back(std::move(taken.encoded));
        continue;
      }
      RenderTexturePtr frame = std::move(taken.texture);
      GifFrame gif;
      gif.width = readable->width();
      gif.height = readable->height();
      // Both are four bytes R, G, B, A in memory: pixels go over as they are.
      static_assert(sizeof(Rgba8) == sizeof(Color32));
      if (frame->width() == gif.width && frame->height() == gif.height) {
        // A frame of the capture target's size goes straight into the GIF frame, in one copy: the
        // encoder reads only red, green and blue, which are what the RGB24 read-back would give.
        const auto pixels = std::as_const(*frame).pixels().pixels();
        const auto* first = reinterpret_cast<const Color32*>(pixels.data());
        gif.pixels.assign(first, first + pixels.size());
        readable_behind = true;
      } else {
        // Any other size goes through the read-back texture, which also keeps what a smaller
        // frame leaves uncovered from the frame before, as it would have after every read-back.
        if (readable_behind && !frames.empty())
          readable->set_pixels32({reinterpret_cast<const Rgba8*>(frames.back().pixels.data()), frames.back().pixels.size()});
        readable_behind = false;
        RenderTexture::set_active(frame);
        readable->read_pixels({0, 0, frame->width(), frame->height()}, 0, 0);
        readable->apply();
        RenderTexture::set_active(nullptr);
        const auto pixels = readable->get_pixels32();
        const auto* first = reinterpret_cast<const Color32*>(pixels.data());
        gif.pixels.assign(first, first + pixels.size());
      }
      frame.reset();  // the frame texture goes as soon as it has been read
      if (RenderServices::installed(engine())) service<RenderTexturePool>().release_unused();
      if (early)
        tickets.push_back(early->add(std::move(gif)));
      else
        frames.push_back(std::move(gif));
    } catch (const std::exception& e) {
      RenderTexture::set_active(nullptr);
      failure = e.what();
      break;
    }
    co_await next_frame();
  }
  if (!failure.empty()) {
    frames_.clear();
    tickets.clear();
    early.reset();
    state_ = RecorderState::Paused;
    Log::error("Could not read the recorded frames back for the gif " + path + ": " + failure);
    co_return;
  }
  try {
    readable.reset();
  } catch (const std::exception& e) {
    Log::error(e.what());
  }
  state_ = RecorderState::Paused;
  if (on_frames_read) on_frames_read();

  GifEncoder encoder(repeat_, quality_);
  if (best_palette) encoder.set_path(GifEncoder::Path::Best);
  encoder.set_delay(static_cast<int>(round_half_even(static_cast<double>(time_per_frame_ * 1000.0f))));
  auto worker = std::make_unique<Worker>(worker_priority);
  worker->set_encoder(std::move(encoder));
  const std::size_t frame_count = early ? tickets.size() : frames.size();
  const int threads = worker_threads != 0 ? worker_threads : automatic_worker_threads(frame_count);
  if (early) {
    // The worker writes what the early encoder makes; what is left to encode gets the worker's
    // other threads (it has one helper already). The source owns the encoder and its frames.
    const auto wanted = static_cast<std::size_t>(threads);
    if (wanted > early->helpers()) early->add_helpers(wanted - early->helpers());
    worker->set_encoded_frames(
        [early, tickets = std::move(tickets)](std::size_t i) { return early->take(tickets.at(i)); }, frame_count);
  } else {
    worker->set_frames(std::move(frames));
    worker->set_thread_count(threads);
  }
  worker->set_file_path(path);
  // The worker reports on its own thread; the handlers run on the main thread, and only while this
  // recorder is still there.
  Engine* engine_ptr = &engine();
  const ComponentRef self = ref();
  worker->set_on_file_saved([engine_ptr, self](int id, const std::string& file) {
    engine_ptr->post_for(self, [self, id, file] {
      if (Recorder* recorder = Ref<Recorder>(self).get(); recorder && recorder->on_saved) recorder->on_saved(id, file);
    });
  });
  worker->set_on_file_save_progress([engine_ptr, self](int id, float fraction) {
    engine_ptr->post_for(self, [self, id, fraction] {
      if (Recorder* recorder = Ref<Recorder>(self).get(); recorder && recorder->on_save_progress)
        recorder->on_save_progress(id, fraction);
    });
  });
  worker->start();
  // Forget workers that are done; keep the running ones so the component can wait for them.
  std::erase_if(workers_, [](const std::unique_ptr<Worker>& w) { return w->done(); });
  workers_.push_back(std::move(worker));
}

// Lets no standard exception escape. Workers still encoding are not stopped here; the destructor
// waits for them.
void Recorder::on_destroy() {
  try {
    flush_memory();
  } catch (const std::exception& e) {
    Log::error(e.what());
  }
}

}  // namespace gr
