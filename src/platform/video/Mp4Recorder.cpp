#include "platform/video/Mp4Recorder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/rational.h>
}

#include "platform/engine/Log.h"
#include "platform/engine/PublishFile.h"
#include "platform/engine/WorkerThread.h"
#include "platform/engine/TaskWorker.h"
#include "platform/video/FfmpegDiagnostics.h"
#include "platform/video/FfmpegHandles.h"
#include "platform/video/FfmpegLibraries.h"
#include "platform/video/Yuv420Converter.h"
#include "platform/video/YuvLibrary.h"

namespace gr {
namespace {

constexpr int kMaxSide = 8192;
constexpr std::string_view kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                         "medium",    "slow",      "slower",   "veryslow"};


// Local time of creation down to the millisecond: "2024_05_01_14_03_59_123".
std::string creation_stamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return text;
}

std::string numbered(const std::string& stem, int number) {
  return number == 0 ? stem + ".mp4" : stem + "_" + std::to_string(number) + ".mp4";
}

struct QueuedFrame {
  std::vector<std::uint8_t> pixels;  // the frame's Y, U and V planes (Yuv420Planes::packed)
  std::int64_t pts = 0;
  bool key = false;  // asked to be a key frame (a held picture, see Repeats)
};

}  // namespace

struct Mp4Recorder::Impl {
  Settings settings;
  AVRational rate{30, 1};
  double fps = 30.0;
  std::string stem;  // folder + "/recording_<stamp>", without a number or extension
  std::string final_path;
  std::string temp_path;
  std::optional<PublishTemporary> temporary;  // where the data goes until the trailer is written

  // Encoder and muxer: set up by `open` on the creating thread, then used only by the worker until
  // it is joined.
  ffmpeg::OutputFormatPtr muxer;
  AVStream* stream = nullptr;
  ffmpeg::CodecContextPtr encoder;
  ffmpeg::PacketPtr packet;
  std::int64_t frames_encoded = 0;

  // The encoder's worker: a task a frame (and one to finish), at most `queue_depth` waiting; a
  // full queue makes commit_frame wait. The frame buffers go round: the producer fills a free one,
  // the task gives it back. depth + 2 of them always leave one free for the producer (depth
  // waiting, one being encoded).
  std::mutex mutex;  // the free buffers and the failure
  std::vector<std::vector<std::uint8_t>> free_buffers;
  std::optional<std::string> failure;
  std::optional<Result<std::string>> outcome;  // set by the finishing task (read after wait_idle)
  std::unique_ptr<TaskWorker> worker;  // destroyed first (~Impl): no task outlives the encoder

  // Producer side (the creating thread).
  bool finish_called = false;
  std::optional<std::int64_t> first_slot;
  std::optional<std::int64_t> last_pts;
  std::atomic<std::int64_t> accepted{0};
  std::atomic<std::int64_t> dropped{0};
  std::atomic<std::int64_t> skipped{0};
  std::atomic<std::int64_t> held{0};
  // Repeats (hold_repeated_frames): the last accepted frame's pixels (RGBA, top row first), the
  // last slot a held repeat covers when it has not been encoded, and the slot of the last key
  // frame asked for (the first frame is one).
  std::vector<std::uint8_t> last_picture;
  // The next frame repeats the one handed over before it (next_frame_repeats), and last_picture
  // holds that one's pixels (it was compared, not dropped or refused): no need to compare again.
  bool repeat_said = false;
  bool last_picture_is_previous = false;
  std::optional<std::int64_t> held_pts;
  std::int64_t last_key_pts = 0;
  std::int64_t key_interval = 1;  // the encoder's GOP, in slots

  ~Impl() { stop(); }

  Result<void> reserve_file();
  Result<void> open();
  // Producer side of commit_frame / commit_rows: the checks every frame passes, and the hand-over.
  std::optional<Result<void>> refuse(int width, int height) const;
  Result<void> accept(const std::uint8_t* top_row, std::ptrdiff_t row_step, double timestamp, bool known_repeat);
  bool repeats_last_picture(const std::uint8_t* top_row, std::ptrdiff_t row_step, bool known_repeat);
  // Whether the frame being handed over is known to repeat last_picture; resets what tells.
  bool take_known_repeat();
  Result<void> queue(const std::uint8_t* top_row, std::ptrdiff_t row_step, std::int64_t pts, bool key);
  void encode_task(QueuedFrame frame);
  void finish_task();
  std::optional<std::string> encode(QueuedFrame& frame);
  std::optional<std::string> drain_packets();
  Result<std::string> complete_file();
  Result<std::string> move_into_place();
  void discard_file();
  void release_name();
  void stop();

  std::string ffmpeg_failure(const std::string& what, int code) const {
    return "Mp4Recorder: " + what + " for '" + temp_path + "' failed: " + ffmpeg::error_text(code);
  }
};

// Names reserved by the recorders of this process that have not published yet: two recorders
// made in the same millisecond propose different names.
std::mutex g_reserved_mutex;
std::set<std::string> g_reserved_names;

// Picks the first free "recording_<stamp>[_N].mp4" and makes the temporary file beside it.
Result<void> Mp4Recorder::Impl::reserve_file() {
  std::error_code error;
  const auto folder = std::filesystem::absolute(settings.output_folder, error);
  if (error) return Result<void>::failure("Mp4Recorder: output folder '" +
                                         settings.output_folder.string() + "': " + error.message());
  stem = (folder / ("recording_" + creation_stamp())).string();
  for (int number = 0; number < 1000; ++number) {
    const std::string candidate = numbered(stem, number);
    if (std::filesystem::exists(candidate, error)) continue;
    {
      std::lock_guard lock(g_reserved_mutex);
      if (!g_reserved_names.insert(candidate).second) continue;
    }
    final_path = candidate;
    auto made = PublishTemporary::beside(final_path);
    if (!made) {
      release_name();
      return Result<void>::failure("Mp4Recorder: " + made.error() + "; check that the output folder is writable");
    }
    temporary.emplace(std::move(made).value());
    temp_path = temporary->path().string();
    return Result<void>::success();
  }
  return Result<void>::failure("Mp4Recorder: every name from '" + numbered(stem, 0) +
                              "' to '_999' is taken in the output folder");
}

void Mp4Recorder::Impl::release_name() {
  std::lock_guard lock(g_reserved_mutex);
  g_reserved_names.erase(final_path);
}

Result<void> Mp4Recorder::Impl::open() {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec)
    return Result<void>::failure(
        "Mp4Recorder: this FFmpeg has no libx264 encoder; install an FFmpeg built with libx264 "
        "(scripts/setup installs one)");

  // "file:" keeps a folder name that contains ':' from being read as another protocol.
  const std::string url = "file:" + temp_path;
  AVFormatContext* raw_muxer = nullptr;
  int result = avformat_alloc_output_context2(&raw_muxer, nullptr, "mp4", url.c_str());
  if (result < 0 || !raw_muxer) return Result<void>::failure(ffmpeg_failure("setting up MP4 output", result));
  muxer.reset(raw_muxer);

  AVCodecContext* raw_encoder = avcodec_alloc_context3(codec);
  if (!raw_encoder) return Result<void>::failure("Mp4Recorder: out of memory for the encoder");
  encoder.reset(raw_encoder);
  encoder->width = settings.width;
  encoder->height = settings.height;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->time_base = av_inv_q(rate);
  encoder->framerate = rate;
  encoder->bit_rate = settings.bit_rate;
  encoder->gop_size = std::max(1, static_cast<int>(std::lround(settings.key_frame_interval * fps)));
  key_interval = encoder->gop_size;
  // No B-frames: decoding order is presentation order, so frame time stamps with gaps (late
  // frames in real time) stay exact in the file. With B-frames x264 derives decoding stamps from
  // earlier frames' presentation stamps, and after a gap the MP4's sample table no longer adds up
  // to the time line (the file reports a shorter duration than its last frame's end).
  encoder->max_b_frames = 0;
  // 0 lets x264 pick its thread count (libavcodec's default of 1 would make x264 single-threaded),
  // unless the process was given a share of the processors (a row of a batch): x264's own pick,
  // one and a half a processor, each with its frames, is then most of a row's memory.
  encoder->thread_count = static_cast<int>(WorkerThread::threads_asked());
  // The matrix and range of the conversion; the pictures are sRGB (BT.709 primaries).
  encoder->color_range = Yuv420Converter::kColorRange;
  encoder->colorspace = Yuv420Converter::kColorSpace;
  encoder->color_primaries = AVCOL_PRI_BT709;
  encoder->color_trc = AVCOL_TRC_BT709;
  if (muxer->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  result = av_opt_set(encoder->priv_data, "preset", settings.preset.c_str(), 0);
  if (result < 0)
    return Result<void>::failure("Mp4Recorder: x264 preset '" + settings.preset +
                                "' is not accepted: " + ffmpeg::error_text(result));
  result = avcodec_open2(encoder.get(), codec, nullptr);
  if (result < 0) return Result<void>::failure(ffmpeg_failure("opening the libx264 encoder", result));

  stream = avformat_new_stream(muxer.get(), nullptr);
  if (!stream) return Result<void>::failure("Mp4Recorder: out of memory for the video stream");
  stream->time_base = encoder->time_base;
  stream->avg_frame_rate = rate;
  result = avcodec_parameters_from_context(stream->codecpar, encoder.get());
  if (result < 0) return Result<void>::failure(ffmpeg_failure("describing the video stream", result));

  result = avio_open(&muxer->pb, url.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) return Result<void>::failure(ffmpeg_failure("opening the file", result));
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  result = avformat_write_header(muxer.get(), &options);
  av_dict_free(&options);
  if (result < 0) return Result<void>::failure(ffmpeg_failure("writing the MP4 header", result));

  packet.reset(av_packet_alloc());
  if (!packet) return Result<void>::failure("Mp4Recorder: out of memory for packets");

  const std::size_t frame_bytes = Yuv420Planes::bytes(settings.width, settings.height);
  for (int i = 0; i < settings.queue_depth + 2; ++i) free_buffers.emplace_back(frame_bytes);
  return Result<void>::success();
}

// Worker thread: one frame. After a failure the frames are only given back, so the producer sees
// the error at its next frame.
void Mp4Recorder::Impl::encode_task(QueuedFrame frame) {
  bool failed = false;
  {
    std::lock_guard lock(mutex);
    failed = failure.has_value();
  }
  std::optional<std::string> error;
  if (!failed) error = encode(frame);
  std::lock_guard lock(mutex);
  free_buffers.push_back(std::move(frame.pixels));
  if (error && !failure) failure = std::move(error);
}

// Worker thread: the last task, once every frame is encoded.
void Mp4Recorder::Impl::finish_task() {
  std::optional<std::string> earlier_failure;
  {
    std::lock_guard lock(mutex);
    earlier_failure = failure;
  }
  Result<std::string> result =
      earlier_failure ? Result<std::string>::failure(*earlier_failure) : complete_file();
  if (!result.ok()) discard_file();
  std::lock_guard lock(mutex);
  outcome = std::move(result);
}

// Feeds the queue slot's picture to x264; the caller gives the slot back afterwards.
std::optional<std::string> Mp4Recorder::Impl::encode(QueuedFrame& frame) {
  // The picture borrows the slot's memory (a reference that frees nothing). x264 copies a picture
  // while it is handed over, so once sending returns only this reference is left.
  ffmpeg::FramePtr picture(av_frame_alloc());
  if (!picture) return "Mp4Recorder: out of memory for a frame";
  const Yuv420Planes planes = Yuv420Planes::packed(frame.pixels.data(), settings.width, settings.height);
  picture->format = AV_PIX_FMT_YUV420P;
  picture->width = settings.width;
  picture->height = settings.height;
  picture->color_range = Yuv420Converter::kColorRange;
  picture->colorspace = Yuv420Converter::kColorSpace;
  picture->data[0] = planes.y;
  picture->data[1] = planes.u;
  picture->data[2] = planes.v;
  picture->linesize[0] = planes.y_stride;
  picture->linesize[1] = planes.chroma_stride;
  picture->linesize[2] = planes.chroma_stride;
  picture->buf[0] = av_buffer_create(frame.pixels.data(), frame.pixels.size(), [](void*, std::uint8_t*) {},
                                     nullptr, AV_BUFFER_FLAG_READONLY);
  if (!picture->buf[0]) return "Mp4Recorder: out of memory for a frame";
  picture->pts = frame.pts;
  if (frame.key) picture->pict_type = AV_PICTURE_TYPE_I;

  const int result = avcodec_send_frame(encoder.get(), picture.get());
  if (result < 0) return ffmpeg_failure("encoding a frame", result);
  if (av_buffer_get_ref_count(picture->buf[0]) != 1)
    return "Mp4Recorder: the encoder kept a frame it was handed; recording '" + final_path + "' cannot go on";
  picture.reset();
  ++frames_encoded;
  return drain_packets();
}

std::optional<std::string> Mp4Recorder::Impl::drain_packets() {
  for (;;) {
    int result = avcodec_receive_packet(encoder.get(), packet.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return std::nullopt;
    if (result < 0) return ffmpeg_failure("encoding a frame", result);
    // Without B-frames packets come in presentation order and each sample lasts until the next
    // one's time stamp; this duration only counts for the last sample: one slot.
    packet->duration = 1;
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
    result = av_interleaved_write_frame(muxer.get(), packet.get());
    if (result < 0) return ffmpeg_failure("writing to the file", result);
  }
}

Result<std::string> Mp4Recorder::Impl::complete_file() {
  if (frames_encoded == 0)
    return Result<std::string>::failure(
        "Mp4Recorder: no frame was recorded into '" + final_path +
        "', so there is no video to save; commit at least one frame before finish");
  int result = avcodec_send_frame(encoder.get(), nullptr);
  if (result < 0) return Result<std::string>::failure(ffmpeg_failure("flushing the encoder", result));
  if (auto error = drain_packets()) return Result<std::string>::failure(*error);
  // With +faststart the trailer also moves the index in front of the media data.
  result = av_write_trailer(muxer.get());
  if (result < 0) return Result<std::string>::failure(ffmpeg_failure("writing the MP4 index", result));
  result = avio_closep(&muxer->pb);
  if (result < 0) return Result<std::string>::failure(ffmpeg_failure("closing the file", result));
  return move_into_place();
}

// Never replaces an existing file: a name taken meanwhile (by another process) gets a number.
Result<std::string> Mp4Recorder::Impl::move_into_place() {
  auto published = publish_file(*temporary, final_path, PublishMode::KeepNumbered);
  release_name();
  if (!published) return Result<std::string>::failure("Mp4Recorder: could not save the finished recording: " +
                                                      published.error());
  return published.value().string();
}

void Mp4Recorder::Impl::discard_file() {
  muxer.reset();  // closes the file without a trailer
  if (temporary) {
    temporary.reset();  // removes the file unless it was published
    release_name();
  }
}

void Mp4Recorder::Impl::stop() {
  worker.reset();  // drops the frames not yet encoded, waits for the one being encoded
  discard_file();
}

Mp4Recorder::Mp4Recorder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Mp4Recorder::~Mp4Recorder() = default;

Result<std::unique_ptr<Mp4Recorder>> Mp4Recorder::create(
    int width, int height, float frame_rate, int audio_sample_rate, int audio_channel_count,
    std::int64_t bit_rate, float key_frame_interval, std::filesystem::path output_folder) {
  Settings settings;
  settings.width = width;
  settings.height = height;
  settings.frame_rate = frame_rate;
  settings.audio_sample_rate = audio_sample_rate;
  settings.audio_channel_count = audio_channel_count;
  settings.bit_rate = bit_rate;
  settings.key_frame_interval = key_frame_interval;
  settings.output_folder = std::move(output_folder);
  return create(std::move(settings));
}

Result<std::unique_ptr<Mp4Recorder>> Mp4Recorder::create(Settings settings) {
  using Made = Result<std::unique_ptr<Mp4Recorder>>;
  auto refuse = [](const std::string& what) { return Made::failure("Mp4Recorder: " + what); };
  auto side_ok = [](int side) { return side >= 2 && side <= kMaxSide && side % 2 == 0; };
  if (!side_ok(settings.width) || !side_ok(settings.height))
    return refuse("frame size " + std::to_string(settings.width) + "x" +
                  std::to_string(settings.height) +
                  " is not usable; width and height must be even numbers from 2 to " +
                  std::to_string(kMaxSide) + " (yuv420p halves them)");
  if (!std::isfinite(settings.frame_rate) || settings.frame_rate < 1.0f || settings.frame_rate > 240.0f)
    return refuse("frame rate " + std::to_string(settings.frame_rate) +
                  " is not usable; give frames per second from 1 to 240");
  if (settings.audio_sample_rate != 0 || settings.audio_channel_count != 0)
    return refuse("audio (sample rate " + std::to_string(settings.audio_sample_rate) +
                  ", channels " + std::to_string(settings.audio_channel_count) +
                  ") is not supported; pass 0 and 0 for a file without audio");
  if (settings.bit_rate < 10000 || settings.bit_rate > 1000000000)
    return refuse("bit rate " + std::to_string(settings.bit_rate) +
                  " is not usable; give bits per second from 10000 to 1000000000");
  if (!std::isfinite(settings.key_frame_interval) || settings.key_frame_interval <= 0.0f ||
      settings.key_frame_interval > 3600.0f)
    return refuse("key-frame interval " + std::to_string(settings.key_frame_interval) +
                  " is not usable; give seconds above 0 and at most 3600");
  if (settings.queue_depth < 1 || settings.queue_depth > 16)
    return refuse("queue depth " + std::to_string(settings.queue_depth) + " is not usable; give 1 to 16");
  if (std::find(std::begin(kPresets), std::end(kPresets), settings.preset) == std::end(kPresets))
    return refuse("x264 preset '" + settings.preset +
                  "' is unknown; give one of ultrafast, superfast, veryfast, faster, fast, medium, "
                  "slow, slower, veryslow");
  std::error_code error;
  if (settings.output_folder.empty() || !std::filesystem::is_directory(settings.output_folder, error))
    return refuse("output folder '" + settings.output_folder.string() +
                  "' does not exist or is not a folder; create it before recording");

  if (auto loaded = ffmpeg::load(); !loaded) return refuse(loaded.error());
  if (auto loaded = yuv::load(); !loaded) return refuse(loaded.error());
  auto impl = std::make_unique<Impl>();
  impl->settings = std::move(settings);
  impl->rate = av_d2q(impl->settings.frame_rate, 1001000);
  impl->fps = av_q2d(impl->rate);
  if (auto reserved = impl->reserve_file(); !reserved) return Made::failure(reserved.error());
  if (auto opened = impl->open(); !opened) return Made::failure(opened.error());  // ~Impl cleans up
  try {
    impl->worker = std::make_unique<TaskWorker>("mp4-encoder", ThreadPriority::Normal,
                                                static_cast<std::size_t>(impl->settings.queue_depth));
  } catch (const std::system_error& e) {
    return refuse(std::string("cannot start the encoding thread: ") + e.what());
  }
  return std::unique_ptr<Mp4Recorder>(new Mp4Recorder(std::move(impl)));
}

std::optional<Result<void>> Mp4Recorder::Impl::refuse(int width, int height) const {
  if (finish_called)
    return Result<void>::failure("Mp4Recorder: frame refused, finish was already called for '" + final_path + "'");
  if (width != settings.width || height != settings.height)
    return Result<void>::failure("Mp4Recorder: frame of " + std::to_string(width) + "x" + std::to_string(height) +
                                " refused, the recording is " + std::to_string(settings.width) + "x" +
                                std::to_string(settings.height));
  return std::nullopt;
}

// The slot decides first, so a frame that would be dropped costs no copy (a renderer that runs
// faster than the frame rate hands over many of those).
Result<void> Mp4Recorder::Impl::accept(const std::uint8_t* top_row, std::ptrdiff_t row_step, double timestamp,
                                      bool known_repeat) {
  const double slot_value = timestamp * fps;
  if (!std::isfinite(slot_value) || std::fabs(slot_value) > 1e15)
    return Result<void>::failure("Mp4Recorder: frame refused, time stamp " + std::to_string(timestamp) +
                                " is not a usable number of seconds");
  {
    std::lock_guard lock(mutex);
    if (failure) return Result<void>::failure(*failure);
  }

  const std::int64_t slot = std::llround(slot_value);
  if (!first_slot) first_slot = slot;
  const std::int64_t pts = slot - *first_slot;
  if (last_pts && pts <= *last_pts) {
    ++dropped;
    return Result<void>::success();
  }

  bool key = false;
  if (settings.hold_repeated_frames) {
    key = pts - last_key_pts >= key_interval;
    const bool repeats = repeats_last_picture(top_row, row_step, known_repeat);
    last_picture_is_previous = true;
    if (repeats && !key) {
      if (last_pts && pts > *last_pts + 1) skipped += pts - *last_pts - 1;
      last_pts = pts;
      held_pts = pts;
      ++held;
      return Result<void>::success();
    }
  }
  if (auto queued = queue(top_row, row_step, pts, key); !queued) return queued;
  if (key) last_key_pts = pts;
  held_pts.reset();
  if (last_pts && pts > *last_pts + 1) skipped += pts - *last_pts - 1;
  last_pts = pts;
  ++accepted;
  return Result<void>::success();
}

// Whether the frame's pixels are those of the last accepted frame; when not, they become the last
// picture (only the rows from the first that differs are copied: the rows above it are equal).
bool Mp4Recorder::Impl::take_known_repeat() {
  const bool said = std::exchange(repeat_said, false);
  return std::exchange(last_picture_is_previous, false) && said;
}

bool Mp4Recorder::Impl::repeats_last_picture(const std::uint8_t* top_row, std::ptrdiff_t row_step, bool known_repeat) {
  const std::size_t row_bytes = static_cast<std::size_t>(settings.width) * 4;
  const bool first = last_picture.empty();
  if (first) last_picture.resize(row_bytes * static_cast<std::size_t>(settings.height));
#ifdef NDEBUG
  if (known_repeat && !first) return true;
#endif
  int y = 0;
  if (!first)
    while (y < settings.height &&
           std::memcmp(top_row + y * row_step, last_picture.data() + static_cast<std::size_t>(y) * row_bytes, row_bytes) == 0)
      ++y;
  if (y == settings.height) return true;
  if (known_repeat && !first)  // debug builds compare all the same
    Log::error("Mp4Recorder: a frame said to repeat the one before differs from it in row " + std::to_string(y));
  for (; y < settings.height; ++y)
    std::memcpy(last_picture.data() + static_cast<std::size_t>(y) * row_bytes, top_row + y * row_step, row_bytes);
  return false;
}

Result<void> Mp4Recorder::Impl::queue(const std::uint8_t* top_row, std::ptrdiff_t row_step, std::int64_t pts, bool key) {
  std::vector<std::uint8_t> buffer;
  {
    std::lock_guard lock(mutex);
    if (failure) return Result<void>::failure(*failure);
    buffer = std::move(free_buffers.back());  // never empty: see free_buffers
    free_buffers.pop_back();
  }
  // The only pass over the frame on the caller's thread: converted to YUV straight into the
  // frame's buffer, rows read in order (top first) whichever way the caller's picture lies.
  if (auto converted = Yuv420Converter::convert(top_row, row_step, settings.width, settings.height,
                                                Yuv420Planes::packed(buffer.data(), settings.width, settings.height));
      !converted) {
    std::lock_guard lock(mutex);
    free_buffers.push_back(std::move(buffer));
    return converted;
  }
  auto task = [this, frame = QueuedFrame{std::move(buffer), pts, key}]() mutable { encode_task(std::move(frame)); };
  worker->send(std::move(task));  // waits while queue_depth frames wait
  return Result<void>::success();
}

Result<void> Mp4Recorder::commit_frame(std::span<const std::uint8_t> rgba, int width, int height,
                                      double timestamp) {
  Impl& d = *impl_;
  const bool known_repeat = d.take_known_repeat();
  if (auto refused = d.refuse(width, height)) return *refused;
  const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (rgba.size() < needed)
    return Result<void>::failure("Mp4Recorder: frame refused, its pixels hold " +
                                std::to_string(rgba.size()) + " bytes where " + std::to_string(width) +
                                "x" + std::to_string(height) + " RGBA needs " + std::to_string(needed));
  return d.accept(rgba.data(), static_cast<std::ptrdiff_t>(width) * 4, timestamp, known_repeat);
}

Result<void> Mp4Recorder::commit_rows(const std::uint8_t* top_row, std::ptrdiff_t row_step, int width, int height,
                                     double timestamp) {
  Impl& d = *impl_;
  const bool known_repeat = d.take_known_repeat();
  if (auto refused = d.refuse(width, height)) return *refused;
  const std::ptrdiff_t row_bytes = static_cast<std::ptrdiff_t>(width) * 4;
  if (!top_row || (row_step < row_bytes && row_step > -row_bytes))
    return Result<void>::failure("Mp4Recorder: frame refused, rows of " + std::to_string(width) +
                                " pixels need a row step of at least " + std::to_string(row_bytes) +
                                " bytes, got " + std::to_string(row_step) + (top_row ? "" : " and no pixels"));
  return d.accept(top_row, row_step, timestamp, known_repeat);
}

void Mp4Recorder::next_frame_repeats() { impl_->repeat_said = true; }

Result<std::string> Mp4Recorder::finish() {
  Impl& d = *impl_;
  if (d.finish_called)
    return Result<std::string>::failure("Mp4Recorder: finish was already called for '" + d.final_path + "'");
  d.finish_called = true;
  // A hold that lasts to the end: its picture once more at its last slot, so the file lasts as
  // long as the frames handed over.
  if (d.held_pts) {
    const std::ptrdiff_t row_bytes = static_cast<std::ptrdiff_t>(d.settings.width) * 4;
    if (d.queue(d.last_picture.data(), row_bytes, *d.held_pts, false).ok()) {
      --d.held;
      ++d.accepted;
    }
    d.held_pts.reset();
  }
  auto last = [&d] { d.finish_task(); };
  d.worker->send(last);
  d.worker->wait_idle();
  std::lock_guard lock(d.mutex);
  if (!d.outcome)
    return Result<std::string>::failure("Mp4Recorder: the encoding thread of '" + d.final_path +
                                        "' stopped without finishing the file");
  return std::move(*d.outcome);
}

int Mp4Recorder::width() const { return impl_->settings.width; }
int Mp4Recorder::height() const { return impl_->settings.height; }
float Mp4Recorder::frame_rate() const { return impl_->settings.frame_rate; }
const std::string& Mp4Recorder::output_path() const { return impl_->final_path; }
const std::string& Mp4Recorder::temporary_path() const { return impl_->temp_path; }

Mp4Recorder::Stats Mp4Recorder::stats() const {
  return Stats{impl_->accepted.load(), impl_->dropped.load(), impl_->skipped.load(), impl_->held.load()};
}

}  // namespace gr
