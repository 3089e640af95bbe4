#include "platform/media/VideoPlayer.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/WorkerThread.h"
#include "platform/media/VideoReader.h"
#include "platform/render/Graphics.h"
#include "platform/render/Texture2D.h"

namespace gr {
namespace {

// Engine time and video time stamps are sums of doubles: equal within this much.
constexpr double kTimeSlack = 1e-6;

// On a fixed step, playback positions are 0, step, 2 step, ...: a picture from `start` to `end`
// is shown when one of them falls inside.
bool reached_by_a_step(double start, double end, double step) {
  const double first_step = std::ceil((start - kTimeSlack) / step) * step;
  return first_step < end - kTimeSlack;
}

}  // namespace

// The decoding thread and what it shares with the main thread: the queue of pictures ready to be
// shown, spare picture buffers, and how far it got.
struct VideoPlayer::Decoder {
  static constexpr std::size_t kAhead = 4;

  std::string path;
  int width = 0;   // 0 × 0: the video's own size
  int height = 0;
  double step = 0;  // the engine's fixed step; 0 on the wall clock (every picture is converted)

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<VideoFrame> ready;
  std::vector<VideoFrame> spare;
  bool has_picture = false;
  bool ended = false;
  bool stopping = false;
  std::string error;
  double frame_length = 0;

  std::unique_ptr<WorkerThread> thread;

  void start() {
    thread = std::make_unique<WorkerThread>("video-decode", ThreadPriority::Normal, [this] { run(); });
  }
  ~Decoder() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    thread.reset();
  }

  void set_error(std::string why) {
    {
      std::lock_guard lock(mutex);
      error = std::move(why);
    }
    changed.notify_all();
  }

  void run() {
    auto opened = VideoReader::open(path);
    if (!opened) return set_error(opened.error());
    VideoReader& reader = *opened.value();
    if (width > 0 && height > 0) reader.set_output_size(width, height);
    {
      std::lock_guard lock(mutex);
      frame_length = reader.frame_rate() > 0 ? std::min(1.0 / reader.frame_rate(), kLongestPicture) : 0.0;
    }
    bool any = false;
    double first = 0;
    // Time cut out of the video so far: a pause between two pictures longer than
    // kLongestPicture is shortened to that (see VideoPlayer.h).
    double removed = 0;
    double last_known = 0;  // the latest time stamp seen, as the file has it
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
      }
      auto more = reader.advance();
      if (!more) return set_error(more.error());
      if (!more.value()) {
        {
          std::lock_guard lock(mutex);
          ended = true;
          if (!any) error = "VideoPlayer: '" + path + "' holds no picture that can be decoded; the file may be damaged";
        }
        changed.notify_all();
        return;
      }
      if (!any) {
        first = reader.current_timestamp();
        last_known = first;
        // Pictures no step will show need not even be decoded when nothing refers to them. A
        // picture beyond a pause that is not cut yet is decoded: its time is not known yet.
        if (step > 0 && frame_length > 0)
          reader.skip_unseen_pictures([this, first, &removed, &last_known](double t) {
            if (t - last_known > kLongestPicture) return false;
            const double at = t - first - removed;
            return !reached_by_a_step(at, at + frame_length, step);
          });
      }
      const double raw_at = reader.current_timestamp();
      const double at = raw_at - first - removed;
      const double raw_next = reader.next_timestamp();
      if (raw_next >= 0) {
        last_known = std::max(last_known, raw_next);
        if (raw_next - raw_at > kLongestPicture) removed += raw_next - raw_at - kLongestPicture;
      }
      // The last picture lasts one frame's length (when the video says how long that is).
      const double next = raw_next >= 0       ? raw_next - first - removed
                          : frame_length > 0 ? at + frame_length
                                             : -1;
      // The first picture is always shown (at Play).
      if (any && step > 0 && next >= 0 && !reached_by_a_step(at, next, step)) continue;

      VideoFrame frame;
      {
        std::unique_lock lock(mutex);
        auto room = [this] { return stopping || ready.size() < kAhead; };
        changed.wait(lock, room);
        if (stopping) return;
        if (!spare.empty()) {
          frame = std::move(spare.back());
          spare.pop_back();
        }
      }
      if (auto converted = reader.convert_current(frame); !converted) return set_error(converted.error());
      frame.timestamp = at;
      {
        std::lock_guard lock(mutex);
        ready.push_back(std::move(frame));
        has_picture = true;
      }
      changed.notify_all();
      any = true;
    }
  }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Prepare() {
  decoder_.reset();
  playing_ = false;
  error_.clear();
  auto decoder = std::make_unique<Decoder>();
  decoder->path = url;
  if (targetTexture) {
    decoder->width = targetTexture->width();
    decoder->height = targetTexture->height();
  }
  if (const auto* fixed = dynamic_cast<const FixedStepClock*>(&engine().clock())) decoder->step = fixed->step();
  decoder_ = std::move(decoder);
  decoder_->start();
}

bool VideoPlayer::isPrepared() const {
  if (!decoder_) return false;
  std::lock_guard lock(decoder_->mutex);
  // Pictures decoded before damaged data can be played: the failure comes after them.
  return decoder_->has_picture || (decoder_->ended && decoder_->error.empty());
}

void VideoPlayer::Play() {
  play_requested_ = true;
  if (!decoder_) Prepare();
  if (isPrepared())
    start_playback();
  else
    playing_ = error_.empty();  // playing from now on; the first picture comes once prepared
}

void VideoPlayer::Stop() {
  decoder_.reset();
  play_requested_ = false;
  playing_ = false;
}

void VideoPlayer::start_playback() {
  play_requested_ = false;
  playing_ = true;
  started_at_ = engine().time().unscaled_time;
  position_ = 0;
  frames_shown_ = 0;
  last_timestamp_ = -1;
  {
    std::lock_guard lock(decoder_->mutex);
    frame_length_ = decoder_->frame_length;
  }
  present(0, true);
}

void VideoPlayer::update() {
  if (!decoder_) return;
  {
    std::unique_lock lock(decoder_->mutex);
    if (!decoder_->error.empty() && decoder_->ready.empty()) {
      const std::string why = decoder_->error;
      lock.unlock();
      return fail(why);
    }
  }
  if (play_requested_) {
    if (isPrepared()) start_playback();
    return;
  }
  if (!playing_) return;
  position_ = engine().time().unscaled_time - started_at_;
  present(position_, !engine().clock().is_realtime());
}

void VideoPlayer::present(double position, bool wait_for_decoder) {
  Decoder& d = *decoder_;
  VideoFrame picture;
  bool have_picture = false;
  bool over = false;
  {
    std::unique_lock lock(d.mutex);
    for (;;) {
      while (!d.ready.empty() && d.ready.front().timestamp <= position + kTimeSlack) {
        if (have_picture) d.spare.push_back(std::move(picture));
        picture = std::move(d.ready.front());
        d.ready.pop_front();
        have_picture = true;
      }
      // The picture due now is known once a later one is queued or the decoder has stopped.
      if (!wait_for_decoder || !d.ready.empty() || d.ended || !d.error.empty()) break;
      d.changed.notify_all();
      d.changed.wait(lock);
    }
    over = d.ready.empty() && (d.ended || !d.error.empty());
  }
  d.changed.notify_all();

  if (have_picture) {
    if (RenderTexture* target = targetTexture.get()) {
      if (target->width() == picture.width && target->height() == picture.height) {
        Bitmap& pixels = target->pixels();
        const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
        for (int y = 0; y < picture.height; ++y)
          std::memcpy(pixels.row(picture.height - 1 - y), picture.pixels.data() + row * static_cast<std::size_t>(y), row);
      } else {
        // The target changed size after Prepare: scale on the way in.
        auto scaled = Texture2D::create(picture.width, picture.height);
        scaled->pixels() = Bitmap::from_top_down(picture.pixels.data(), picture.width, picture.height);
        Graphics::blit(*scaled, *target);
      }
    }
    if (last_timestamp_ >= 0 && frame_length_ <= 0) frame_length_ = picture.timestamp - last_timestamp_;
    last_timestamp_ = picture.timestamp;
    ++frames_shown_;
    std::lock_guard lock(d.mutex);
    d.spare.push_back(std::move(picture));
  }

  if (!over) return;
  std::string why;
  {
    std::lock_guard lock(d.mutex);
    why = d.error;
  }
  if (!why.empty()) return fail(why);
  // The last picture stays on for its own length, then playback is over.
  if (position + kTimeSlack >= last_timestamp_ + frame_length_) end_playback();
}

void VideoPlayer::fail(const std::string& why) {
  decoder_.reset();
  playing_ = false;
  play_requested_ = false;
  error_ = why;
  Log::error(describe() + ": cannot play '" + url + "': " + why);
}

void VideoPlayer::end_playback() {
  playing_ = false;
  decoder_.reset();
}

void VideoPlayer::on_destroy() { decoder_.reset(); }

void register_video_types() {
  ComponentRegistry::instance()
      .add<VideoPlayer>("VideoPlayer")
      .field("url", &VideoPlayer::url)
      .field("targetTexture", &VideoPlayer::targetTexture)
      .op("Prepare", &VideoPlayer::Prepare)
      .op("Play", &VideoPlayer::Play)
      .op("Stop", &VideoPlayer::Stop);
}

}  // namespace gr
