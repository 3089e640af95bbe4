/*
 * Decodes the video stream of a local file with FFmpeg and hands out its pictures as packed RGBA
 * with a time stamp in seconds. Opening finds the stream, sets up the decoder and allocates one
 * packet and one frame, which later reads reuse. A read then pulls packets until the decoder
 * yields a picture, works out its time and converts it through a cached scaler. Since this state
 * is shared between calls without a lock, a reader must not be used by two threads at once.
 */
#include "platform/media/VideoReader.h"

#include <system_error>
#include <utility>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "platform/media/FfmpegDiagnostics.h"
#include "platform/media/FfmpegHandles.h"

namespace gr {
namespace {

// Picks the YUV-to-RGB matrix for a picture's colour space. Both BT.2020 variants share one table,
// and an unspecified or unlisted space falls back to BT.601.
const int* coefficients_for(AVColorSpace space) {
  switch (space) {
    case AVCOL_SPC_BT709: return sws_getCoefficients(SWS_CS_ITU709);
    case AVCOL_SPC_FCC: return sws_getCoefficients(SWS_CS_FCC);
    case AVCOL_SPC_SMPTE240M: return sws_getCoefficients(SWS_CS_SMPTE240M);
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return sws_getCoefficients(SWS_CS_BT2020);
    default: return sws_getCoefficients(SWS_CS_ITU601);
  }
}

// The YUVJ formats imply full range (0 to 255) by themselves, so they count even when the frame's
// range field is not set. An unspecified range otherwise counts as limited, where black is 16 and
// white 235 in 8-bit video.
bool is_full_range(const AVFrame& frame) {
  if (frame.color_range == AVCOL_RANGE_JPEG) return true;
  switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P: return true;
    default: return false;
  }
}

}  // namespace

// Owns the FFmpeg objects of one open file. Members are destroyed in reverse order, so the decoder
// goes before the input it was set up from.
struct VideoReader::Impl {
  std::string path;
  ffmpeg::InputFormatPtr input;
  ffmpeg::CodecContextPtr decoder;
  ffmpeg::PacketPtr packet;
  ffmpeg::FramePtr decoded;
  ffmpeg::ScalerPtr scaler;
  // Borrowed from `input`, which frees it; valid as long as that lives.
  AVStream* stream = nullptr;
  double rate = 0.0;
  // The stream's first time stamp in seconds, subtracted from later ones so that playback starts
  // near 0.
  double start = 0.0;
  // Set when the file has no more packets; the decoder may still hold pictures then, so `ended`
  // follows separately.
  bool input_done = false;
  bool ended = false;
  // Negative until a picture has been read; the base for guessing the time of a picture without a
  // stamp.
  double last_timestamp = -1.0;
  // What the colour tables of `scaler` were last set up for.
  SwsContext* tables_for = nullptr;
  AVColorSpace tables_space = AVCOL_SPC_UNSPECIFIED;
  bool tables_full_range = false;

  Result<bool> fail(const std::string& what, int code) const {
    return Result<bool>::failure("VideoReader: " + what + " '" + path +
                                      "' failed: " + ffmpeg::error_text(code) +
                                      "; the file may be damaged");
  }
  Result<void> convert(VideoFrame& frame);
};

VideoReader::VideoReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoReader::~VideoReader() = default;

// Checks go from the cheapest to the most specific so that the message names the real obstacle. On
// an early return, the handles already stored in `impl` release what was opened.
Result<std::unique_ptr<VideoReader>> VideoReader::open(const std::filesystem::path& path) {
  using Opened = Result<std::unique_ptr<VideoReader>>;
  const std::string name = path.string();
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // A status that cannot be determined also counts as not existing here, so such a path gets this
  // message too.
  if (name.empty() || !std::filesystem::exists(status))
    return Opened::failure("VideoReader: no file at '" + name + "'; check the path");
  if (std::filesystem::is_directory(status))
    return Opened::failure("VideoReader: '" + name + "' is a folder, not a video file");

  ffmpeg::route_ffmpeg_log();
  auto impl = std::make_unique<Impl>();
  impl->path = name;
  // "file:" so that the path is always a local file, whatever it looks like.
  const std::string url = "file:" + name;
  AVFormatContext* raw_input = nullptr;
  int result = avformat_open_input(&raw_input, url.c_str(), nullptr, nullptr);
  if (result < 0)
    return Opened::failure("VideoReader: '" + name + "' is not a video file that can be read (" +
                           ffmpeg::error_text(result) + "); it may be damaged or of an unknown kind");
  // Handed over only after success, because avformat_open_input frees the context itself when it
  // fails.
  impl->input.reset(raw_input);
  // Some containers carry few stream details in their header; this reads ahead in the file to fill
  // in sizes and rates used below.
  result = avformat_find_stream_info(impl->input.get(), nullptr);
  if (result < 0)
    return Opened::failure("VideoReader: cannot read the streams of '" + name + "' (" +
                           ffmpeg::error_text(result) + "); the file may be damaged");

  const AVCodec* codec = nullptr;
  // Returns the stream's index, or a negative error, and sets `codec` to a decoder for it.
  result = av_find_best_stream(impl->input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (result == AVERROR_STREAM_NOT_FOUND)
    return Opened::failure("VideoReader: '" + name + "' has no readable video stream; it may be damaged or hold no video");
  if (result == AVERROR_DECODER_NOT_FOUND || (result >= 0 && !codec))
    return Opened::failure("VideoReader: there is no decoder for the video of '" + name +
                           "'; install an FFmpeg with that codec");
  if (result < 0)
    return Opened::failure("VideoReader: cannot pick the video stream of '" + name + "' (" +
                           ffmpeg::error_text(result) + ")");
  impl->stream = impl->input->streams[result];
  const AVCodecParameters* parameters = impl->stream->codecpar;
  if (parameters->width <= 0 || parameters->height <= 0)
    return Opened::failure("VideoReader: the video of '" + name + "' has no picture size; the file may be damaged");

  AVCodecContext* raw_decoder = avcodec_alloc_context3(codec);
  if (!raw_decoder) return Opened::failure("VideoReader: out of memory for the decoder");
  impl->decoder.reset(raw_decoder);
  result = avcodec_parameters_to_context(impl->decoder.get(), parameters);
  if (result >= 0) {
    // Must be set before avcodec_open2, which starts the decoder's threads.
    impl->decoder->thread_count = 0;  // let FFmpeg pick, playback wants every core it can get
    impl->decoder->pkt_timebase = impl->stream->time_base;
    result = avcodec_open2(impl->decoder.get(), codec, nullptr);
  }
  if (result < 0)
    return Opened::failure("VideoReader: cannot open the " + std::string(codec->name) +
                           " decoder for '" + name + "' (" + ffmpeg::error_text(result) + ")");

  impl->packet.reset(av_packet_alloc());
  impl->decoded.reset(av_frame_alloc());
  if (!impl->packet || !impl->decoded) return Opened::failure("VideoReader: out of memory for frames");

  const AVRational average = impl->stream->avg_frame_rate;
  const AVRational real = impl->stream->r_frame_rate;
  // The average rate comes first, then the stream's base rate, and 0 means unknown. A rate of
  // 30000/1001 gives about 29.97.
  impl->rate = average.num > 0 && average.den > 0 ? av_q2d(average)
               : real.num > 0 && real.den > 0     ? av_q2d(real)
                                                  : 0.0;
  // With a time base of 1/90000, a start_time of 9000 makes 0.1 s.
  if (impl->stream->start_time != AV_NOPTS_VALUE)
    impl->start = static_cast<double>(impl->stream->start_time) * av_q2d(impl->stream->time_base);
  return std::unique_ptr<VideoReader>(new VideoReader(std::move(impl)));
}

const std::string& VideoReader::path() const { return impl_->path; }
// The size the container declares; a decoded picture carries its own size, which is what `convert`
// uses.
int VideoReader::width() const { return impl_->stream->codecpar->width; }
int VideoReader::height() const { return impl_->stream->codecpar->height; }
double VideoReader::frame_rate() const { return impl_->rate; }

// Prefers the stream's own length, in its time base, over the whole container's, which is in
// microseconds and may include longer audio. 0 means unknown.
double VideoReader::duration() const {
  const AVStream& stream = *impl_->stream;
  if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
    return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  if (impl_->input->duration != AV_NOPTS_VALUE && impl_->input->duration > 0)
    return static_cast<double>(impl_->input->duration) / AV_TIME_BASE;
  return 0.0;
}

// As the container states it, without counting; 0 when it does not say.
std::int64_t VideoReader::frame_count() const { return impl_->stream->nb_frames; }

// Returns true with a picture, false at the end (and again on later calls), or a failure. The
// decoder is asked for a picture before it is fed, since one packet need not yield exactly one
// picture.
Result<bool> VideoReader::read_frame(VideoFrame& frame) {
  Impl& d = *impl_;
  if (d.ended) return false;
  for (;;) {
    int result = avcodec_receive_frame(d.decoder.get(), d.decoded.get());
    if (result == 0) break;
    if (result == AVERROR_EOF) {
      d.ended = true;
      return false;
    }
    if (result != AVERROR(EAGAIN)) return d.fail("decoding", result);

    if (d.input_done) {  // the decoder wants input after the flush: nothing more will come
      d.ended = true;
      return false;
    }
    result = av_read_frame(d.input.get(), d.packet.get());
    if (result == AVERROR_EOF) {
      d.input_done = true;
      // A null packet starts draining: the decoder then gives out the pictures it held back for
      // reordering or threading, which would otherwise be lost at the end of the video.
      result = avcodec_send_packet(d.decoder.get(), nullptr);
      if (result < 0 && result != AVERROR_EOF) return d.fail("flushing the decoder of", result);
      continue;
    }
    if (result < 0) return d.fail("reading", result);
    // Packets of other streams, such as audio, are skipped; `result` then still holds the success
    // of av_read_frame and passes the check below.
    if (d.packet->stream_index == d.stream->index)
      result = avcodec_send_packet(d.decoder.get(), d.packet.get());
    // Needed on each pass because the packet is reused; the decoder keeps its own reference to the
    // data it needs.
    av_packet_unref(d.packet.get());
    if (result < 0 && result != AVERROR(EAGAIN)) return d.fail("decoding", result);
  }

  const std::int64_t stamp = d.decoded->best_effort_timestamp;
  // Without a stamp, the time is the previous one plus one frame: at 25 frames a second, 0.40 is
  // followed by 0.44. With no known rate the previous time repeats, and a first picture gets 0.
  // With a stamp of 18000, a time base of 1/90000 and a start of 0.1, the result is 0.2 - 0.1 =
  // 0.1 s.
  double timestamp = stamp == AV_NOPTS_VALUE
                         ? (d.last_timestamp < 0 ? 0.0 : d.last_timestamp + (d.rate > 0 ? 1.0 / d.rate : 0.0))
                         : static_cast<double>(stamp) * av_q2d(d.stream->time_base) - d.start;
  d.last_timestamp = timestamp;
  frame.timestamp = timestamp;
  if (auto converted = d.convert(frame); !converted) {
    // Lets go of the decoded picture's buffers on the failure path as well.
    av_frame_unref(d.decoded.get());
    return Result<bool>::failure(converted.error());
  }
  av_frame_unref(d.decoded.get());
  return true;
}

// Converts the picture in `decoded` to RGBA at its own size, so a size or format change in
// mid-stream simply leads to another scaler.
Result<void> VideoReader::Impl::convert(VideoFrame& frame) {
  const AVFrame& source = *decoded;
  const auto format = static_cast<AVPixelFormat>(source.format);
  // The old context is released to the call, which either returns it for reuse or frees it and
  // makes a new one; keeping ownership here would free it twice.
  SwsContext* next = sws_getCachedContext(scaler.release(), source.width, source.height, format,
                                          source.width, source.height, AV_PIX_FMT_RGBA,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr);
  scaler.reset(next);
  if (!scaler) {
    const char* format_name = av_get_pix_fmt_name(format);
    return Result<void>::failure("VideoReader: cannot convert the pictures of '" + path + "' (" +
                                std::string(format_name ? format_name : "unknown format") +
                                ") to RGBA");
  }
  // Setting the colour tables costs more than a small frame's conversion: only on a change.
  const bool full_range = is_full_range(source);
  if (tables_for != scaler.get() || tables_space != source.colorspace ||
      tables_full_range != full_range) {
    const auto* description = av_pix_fmt_desc_get(format);
    // RGB sources have no YUV matrix to set. For the others, the output is full range, with
    // brightness 0 and contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point.
    if (description && !(description->flags & AV_PIX_FMT_FLAG_RGB))
      sws_setColorspaceDetails(scaler.get(), coefficients_for(source.colorspace), full_range ? 1 : 0,
                               sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    tables_for = scaler.get();
    tables_space = source.colorspace;
    tables_full_range = full_range;
  }
  frame.width = source.width;
  frame.height = source.height;
  // Widened before multiplying so that the product is not computed in int. 1920 × 1080 needs
  // 8,294,400 bytes; a frame passed in again keeps its storage if that is large enough.
  frame.pixels.resize(static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) * 4);
  std::uint8_t* target[1] = {frame.pixels.data()};
  // A positive stride without padding writes the top row first, with rows directly after one
  // another.
  const int target_stride[1] = {source.width * 4};
  sws_scale(scaler.get(), source.data, source.linesize, 0, source.height, target, target_stride);
  return Result<void>::success();
}

}  // namespace gr
