#include "platform/video/VideoPlayer.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/TaskWorker.h"
#include "platform/render/Graphics.h"
#include "platform/render/Texture2D.h"
#include "platform/video/VideoReader.h"

namespace gr {
namespace {

// Engine time and video time stamps are sums of doubles: equal within this much.
constexpr double kTimeSlack = 1e-6;
// How long a frame on the fixed step waits for the decoder's next picture before giving up.
constexpr double kWaitForDecoder = 600;

// On a fixed step, playback positions are 0, step, 2 step, ...: a picture from `start` to `end`
// is shown when one of them falls inside.
bool reached_by_a_step(double start, double end, double step) {
  const double first_step = std::ceil((start - kTimeSlack) / step) * step;
  return first_step < end - kTimeSlack;
}

}  // namespace

// The decoding worker and the pictures it has handed back. The reader and the timeline belong to
// the worker's tasks (`Source`); the queue of pictures, the spare buffers and what is known of
// the video belong to the main thread, which the worker reaches only through its posts.
struct VideoPlayer::Decoder {
  static constexpr std::size_t kAhead = 4;  // pictures asked for and not yet shown

  // Worker side: touched only by the tasks, one at a time on the worker thread.
  struct Source {
    std::string path;
    int width = 0;    // 0 × 0: the video's own size
    int height = 0;
    double step = 0;  // the engine's fixed step; 0 on the wall clock (every picture is converted)
    std::unique_ptr<VideoReader> reader;
    bool done = false;  // ended or failed: nothing more comes
    bool any = false;
    double first = 0;
    double frame_length = 0;
    // Time cut out of the video so far: a pause between two pictures longer than
    // kLongestPicture is shortened to that (see VideoPlayer.h).
    double removed = 0;
    double last_known = 0;  // the latest time stamp seen, as the file has it
  };

  // Main side.
  std::deque<VideoFrame> ready;
  std::vector<VideoFrame> spare;
  bool has_picture = false;
  bool ended = false;
  std::string error;
  double frame_length = 0;

  std::shared_ptr<Source> source = std::make_shared<Source>();
  std::unique_ptr<TaskWorker> worker;  // last: goes first, so no task or post outlives the rest

  void start(Engine& engine, ComponentRef owner) {
    worker = std::make_unique<TaskWorker>("video-decode", ThreadPriority::Normal, kAhead + 1,
                                          TaskWorker::Owner{&engine, owner});
    auto open = [this, src = source, w = worker.get()] { open_source(*src, *w); };
    worker->send(open);
    for (std::size_t i = 0; i < kAhead; ++i) ask_for_picture();
  }

  // Main thread: one more picture, decoded into a spare buffer when there is one.
  void ask_for_picture() {
    VideoFrame buffer;
    if (!spare.empty()) {
      buffer = std::move(spare.back());
      spare.pop_back();
    }
    auto next = [this, src = source, w = worker.get(), buffer = std::move(buffer)]() mutable {
      next_picture(*src, *w, std::move(buffer));
    };
    worker->send(std::move(next));
  }

  // Worker thread. `this` is reached only from posts, which run on the main thread while this
  // decoder (and so its worker) lives.
  void open_source(Source& src, TaskWorker& w) {
    auto opened = VideoReader::open(src.path);
    if (!opened) return fail_source(src, w, opened.error());
    src.reader = std::move(opened).value();
    if (src.width > 0 && src.height > 0) src.reader->set_output_size(src.width, src.height);
    const double rate = src.reader->frame_rate();
    src.frame_length = rate > 0 ? std::min(1.0 / rate, kLongestPicture) : 0.0;
    w.post([this, length = src.frame_length] { frame_length = length; });
  }

  void fail_source(Source& src, TaskWorker& w, std::string why) {
    src.done = true;
    w.post([this, why = std::move(why)]() mutable { error = std::move(why); });
  }

  void next_picture(Source& src, TaskWorker& w, VideoFrame buffer) {
    if (src.done) return;
    VideoReader& reader = *src.reader;
    for (;;) {
      if (w.stopping()) return;
      auto more = reader.advance();
      if (!more) return fail_source(src, w, more.error());
      if (!more.value()) {
        src.done = true;
        std::string why;
        if (!src.any) why = "VideoPlayer: '" + src.path + "' holds no picture that can be decoded; the file may be damaged";
        w.post([this, why = std::move(why)]() mutable {
          ended = true;
          if (!why.empty()) error = std::move(why);
        });
        return;
      }
      if (!src.any) {
        src.first = reader.current_timestamp();
        src.last_known = src.first;
        // Pictures no step will show need not even be decoded when nothing refers to them. A
        // picture beyond a pause that is not cut yet is decoded: its time is not known yet.
        if (src.step > 0 && src.frame_length > 0)
          reader.skip_unseen_pictures([&src](double t) {
            if (t - src.last_known > kLongestPicture) return false;
            const double at = t - src.first - src.removed;
            return !reached_by_a_step(at, at + src.frame_length, src.step);
          });
      }
      const double raw_at = reader.current_timestamp();
      const double at = raw_at - src.first - src.removed;
      const double raw_next = reader.next_timestamp();
      if (raw_next >= 0) {
        src.last_known = std::max(src.last_known, raw_next);
        if (raw_next - raw_at > kLongestPicture) src.removed += raw_next - raw_at - kLongestPicture;
      }
      // The last picture lasts one frame's length (when the video says how long that is).
      const double next = raw_next >= 0          ? raw_next - src.first - src.removed
                          : src.frame_length > 0 ? at + src.frame_length
                                                 : -1;
      // The first picture is always shown (at Play).
      if (src.any && src.step > 0 && next >= 0 && !reached_by_a_step(at, next, src.step)) continue;

      if (auto converted = reader.convert_current(buffer); !converted) return fail_source(src, w, converted.error());
      buffer.timestamp = at;
      src.any = true;
      w.post([this, picture = std::move(buffer)]() mutable {
        ready.push_back(std::move(picture));
        has_picture = true;
      });
      return;
    }
  }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::prepare() {
  decoder_.reset();
  playing_ = false;
  error_.clear();
  auto decoder = std::make_unique<Decoder>();
  decoder->source->path = url;
  if (target_texture) {
    decoder->source->width = target_texture->width();
    decoder->source->height = target_texture->height();
  }
  if (const auto* fixed = dynamic_cast<const FixedStepClock*>(&engine().clock())) decoder->source->step = fixed->step();
  decoder_ = std::move(decoder);
  decoder_->start(engine(), ref());
}

bool VideoPlayer::isPrepared() const {
  if (!decoder_) return false;
  // Pictures decoded before damaged data can be played: the failure comes after them.
  return decoder_->has_picture || (decoder_->ended && decoder_->error.empty());
}

void VideoPlayer::play() {
  play_requested_ = true;
  if (!decoder_) prepare();
  if (isPrepared())
    start_playback();
  else
    playing_ = error_.empty();  // playing from now on; the first picture comes once prepared
}

void VideoPlayer::stop() {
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
  frame_length_ = decoder_->frame_length;
  present(0, true);
}

void VideoPlayer::update() {
  if (!decoder_) return;
  if (!decoder_->error.empty() && decoder_->ready.empty()) {
    const std::string why = decoder_->error;  // fail lets go of the decoder
    return fail(why);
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
  // The picture due now is known once a later one is queued or the decoder has stopped.
  auto known = [&d] { return !d.ready.empty() || d.ended || !d.error.empty(); };
  for (;;) {
    while (!d.ready.empty() && d.ready.front().timestamp <= position + kTimeSlack) {
      if (have_picture) d.spare.push_back(std::move(picture));
      picture = std::move(d.ready.front());
      d.ready.pop_front();
      have_picture = true;
      d.ask_for_picture();
    }
    if (!wait_for_decoder || known()) break;
    d.worker->run_posts(known, kWaitForDecoder);
    if (!known()) return fail("the decoder gave no picture within " + std::to_string(static_cast<int>(kWaitForDecoder)) + " s");
  }
  const bool over = d.ready.empty() && (d.ended || !d.error.empty());

  if (have_picture) {
    if (RenderTexture* target = target_texture.get()) {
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
    d.spare.push_back(std::move(picture));
  }

  if (!over) return;
  if (!d.error.empty()) {
    const std::string why = d.error;  // fail lets go of the decoder
    return fail(why);
  }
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
      .field("targetTexture", &VideoPlayer::target_texture)
      .op("Prepare", &VideoPlayer::prepare)
      .op("Play", &VideoPlayer::play)
      .op("Stop", &VideoPlayer::stop);
}

}  // namespace gr
