/*
 * Opens a local video file with FFmpeg and hands out its pictures one at a time as packed RGBA
 * with times in seconds from the start of the stream. open checks the path, picks the video stream
 * and prepares the decoder. Each advance then makes the next picture current and decodes the one
 * after it, and convert_current scales the current one into the caller's buffer, so a picture that
 * is passed over costs no conversion. State is kept in Impl without a lock, so a reader is used by
 * one thread at a time. Damaged data comes back as a failed Result, while misuse such as
 * converting without a current picture throws.
 */
#include "platform/video/VideoReader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "platform/render/RenderValues.h"
#include "platform/video/FfmpegDiagnostics.h"
#include "platform/video/FfmpegHandles.h"
#include "platform/video/FfmpegLibraries.h"

namespace gr {
namespace {

// Demuxers of video containers. Left out on purpose: playlists and lists of other files (HLS,
// DASH, concat), image sequences, devices, and raw elementary streams.
constexpr const char* kVideoContainers = "mov,matroska,webm,avi,flv,mpegts,mpeg,ogg,asf";

// Picks the YUV to RGB matrix that matches the picture's colour space. A space without a case of
// its own, an unspecified one included, is treated as BT.601.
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

// The YUVJ formats mean full range by their very name, so they count as full range even when
// color_range was left unset. Otherwise a picture is taken as limited range, where 8-bit luma runs
// from 16 to 235 and has to be stretched.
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

// Members are destroyed in reverse order, so the scaler, frames, packet and decoder go before the
// input they were made from. Keep `input` ahead of `decoder` when adding fields.
struct VideoReader::Impl {
  std::string path;
  ffmpeg::InputFormatPtr input;
  ffmpeg::CodecContextPtr decoder;
  ffmpeg::PacketPtr packet;
  // The current picture and the one after it (decoded one step early, so the current one's end
  // is known before anyone pays for its conversion).
  ffmpeg::FramePtr current;
  ffmpeg::FramePtr ahead;
  ffmpeg::FramePtr scaled;
  ffmpeg::ScalerPtr scaler;
  // Points into `input`, which owns it; it must not be freed here or used after the input is gone.
  AVStream* stream = nullptr;
  // Pictures per second, or 0 when the file does not say; check for 0 before dividing by it.
  double rate = 0.0;
  // The stream's first time stamp in seconds, subtracted from each time stamp so that a video
  // starts near 0.
  double start = 0.0;
  // Set once the file is read to its end and the decoder is being flushed; decoder_done follows
  // later, when the pictures the decoder still held have come out.
  bool input_done = false;
  bool decoder_done = false;
  bool started = false;
  bool has_current = false;
  bool has_ahead = false;
  double current_timestamp = 0.0;
  double ahead_timestamp = 0.0;
  // Time of the picture decoded last, which is usually the one ahead and not the current one. It
  // serves to make up a time for a picture without a stamp; -1 before the first.
  double last_timestamp = -1.0;
  std::string ahead_error;  // a failure met while decoding ahead, reported by the next advance
  // Pictures that nobody will see (see skip_unseen_pictures) and how to tell H.264 pictures that
  // no other picture refers to.
  std::function<bool(double)> unseen;
  int nal_length_size = 0;  // 0: not length-prefixed H.264, nothing is skipped
  // Holds skipping back until one picture has come out, so that the start of the video is always
  // decoded.
  bool any_decoded = false;
  // 0 means the size of each source picture, looked up at conversion.
  int output_width = 0;
  int output_height = 0;
  // What `scaler` was made for.
  int scaler_width = 0, scaler_height = 0, scaler_format = -1, scaler_out_width = 0, scaler_out_height = 0;
  // The colour space and range last given to the scaler, compared with each picture's own in
  // convert.
  AVColorSpace tables_space = AVCOL_SPC_UNSPECIFIED;
  bool tables_full_range = false;

  // `what` is a phrase that the quoted path completes: "decoding" gives "VideoReader: decoding
  // 'a.mp4' failed: ...".
  std::string failure(const std::string& what, int code) const {
    return "VideoReader: " + what + " '" + path + "' failed: " + ffmpeg::error_text(code) +
           "; the file may be damaged";
  }
  // Decodes the next picture into `into`: true, false at the end, or the failure's message.
  Result<bool> decode(AVFrame* into, double& timestamp);
  Result<void> convert(VideoFrame& frame);
  bool skippable(const AVPacket& packet) const;
};

// A length-prefixed H.264 packet whose every picture slice is marked as referred to by no other
// picture (nal_ref_idc 0). Anything else, or anything that does not parse, is not skippable.
bool VideoReader::Impl::skippable(const AVPacket& packet) const {
  if (nal_length_size == 0 || !unseen || !any_decoded || packet.pts == AV_NOPTS_VALUE) return false;
  // The same clock as the decoded pictures' time stamps, so `unseen` can compare the two directly.
  const double at = static_cast<double>(packet.pts) * av_q2d(stream->time_base) - start;
  if (!unseen(at)) return false;
  const std::uint8_t* data = packet.data;
  const int size = packet.size;
  bool any_slice = false;
  // Walks the length-prefixed units. The condition leaves room for a prefix and at least one byte
  // after it, so the header read below stays inside the packet.
  for (int pos = 0; pos + nal_length_size < size;) {
    std::uint32_t length = 0;
    // The length is big-endian: with a 2-byte prefix, 0x01 0x2C gives 1 × 256 + 44 = 300.
    for (int i = 0; i < nal_length_size; ++i) length = (length << 8) | data[pos + i];
    pos += nal_length_size;
    // Compared as unsigned and before any cast, so a huge length from damaged data cannot turn
    // negative and move `pos` backwards.
    if (length == 0 || length > static_cast<std::uint32_t>(size - pos)) return false;
    const std::uint8_t header = data[pos];
    // The low five bits are the unit type and the two bits at 5 and 6 the reference mark: 0x01 is
    // a slice (type 1) with mark 0 and may be skipped, 0x41 is a slice with mark 2 and may not.
    const int type = header & 0x1f;
    const int reference = (header >> 5) & 3;
    if (type == 1 || type == 5) {
      // Type 5 is a slice of an IDR picture, from which later pictures are decoded, so one such
      // slice keeps the whole packet.
      if (type == 5 || reference != 0) return false;
      any_slice = true;
    }
    pos += static_cast<int>(length);
  }
  // A packet with parameter sets or other side units but no slice goes to the decoder, which may
  // need them for later pictures.
  return any_slice;
}

VideoReader::VideoReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoReader::~VideoReader() = default;

Result<std::unique_ptr<VideoReader>> VideoReader::open(const std::filesystem::path& path) {
  using Opened = Result<std::unique_ptr<VideoReader>>;
  const std::string name = path.string();
  std::error_code error;
  // The error_code overload reports trouble through the status instead of throwing, and it follows
  // links, so a link to a regular file is accepted.
  const auto status = std::filesystem::status(path, error);
  if (name.empty() || !std::filesystem::exists(status))
    return Opened::failure("VideoReader: no file at '" + name + "'; check the path");
  if (std::filesystem::is_directory(status))
    return Opened::failure("VideoReader: '" + name + "' is a folder, not a video file");
  // A device or a pipe could block the reader forever or stream without end.
  if (!std::filesystem::is_regular_file(status))
    return Opened::failure("VideoReader: '" + name + "' is not a regular file (a device, a pipe or a socket); only video files are read");

  if (auto loaded = ffmpeg::load(); !loaded) return Opened::failure("VideoReader: " + loaded.error());
  auto impl = std::make_unique<Impl>();
  impl->path = name;
  // "file:" so that the path is always a local file, whatever it looks like.
  const std::string url = "file:" + name;
  AVFormatContext* raw_input = avformat_alloc_context();
  if (!raw_input) return Opened::failure("VideoReader: out of memory for '" + name + "'");
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kVideoContainers, 0);
  int result = avformat_open_input(&raw_input, url.c_str(), nullptr, &options);
  // FFmpeg leaves the options it did not use in the dictionary, which must be freed whether or not
  // the open worked.
  av_dict_free(&options);
  if (result < 0)
    return Opened::failure("VideoReader: '" + name + "' is not a video file that can be read (" +
                           ffmpeg::error_text(result) + "); it may be damaged or of an unknown kind");
  // Ownership passes to `impl` only now: when avformat_open_input fails it frees the context
  // itself, and a second owner would free it twice.
  impl->input.reset(raw_input);
  result = avformat_find_stream_info(impl->input.get(), nullptr);
  if (result < 0)
    return Opened::failure("VideoReader: cannot read the streams of '" + name + "' (" +
                           ffmpeg::error_text(result) + "); the file may be damaged");

  const AVCodec* codec = nullptr;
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
  if (const std::string why = TextureLimits::check(parameters->width, parameters->height); !why.empty())
    return Opened::failure("VideoReader: the pictures of '" + name + "' are too large to show: " + why);

  AVCodecContext* raw_decoder = avcodec_alloc_context3(codec);
  if (!raw_decoder) return Opened::failure("VideoReader: out of memory for the decoder");
  impl->decoder.reset(raw_decoder);
  result = avcodec_parameters_to_context(impl->decoder.get(), parameters);
  if (result >= 0) {
    impl->decoder->thread_count = 0;  // let FFmpeg pick, playback wants every core it can get
    // Tells the decoder the unit of the packets' time stamps, which it needs to work out times for
    // its pictures.
    impl->decoder->pkt_timebase = impl->stream->time_base;
    result = avcodec_open2(impl->decoder.get(), codec, nullptr);
  }
  if (result < 0)
    return Opened::failure("VideoReader: cannot open the " + std::string(codec->name) +
                           " decoder for '" + name + "' (" + ffmpeg::error_text(result) + ")");

  // H.264 in MP4/Matroska ("avcC" extradata): NAL units carry a 1-, 2- or 4-byte length.
  if (parameters->codec_id == AV_CODEC_ID_H264 && parameters->extradata_size >= 7 && parameters->extradata[0] == 1)
    impl->nal_length_size = (parameters->extradata[4] & 3) + 1;
  impl->packet.reset(av_packet_alloc());
  impl->current.reset(av_frame_alloc());
  impl->ahead.reset(av_frame_alloc());
  impl->scaled.reset(av_frame_alloc());
  if (!impl->packet || !impl->current || !impl->ahead || !impl->scaled) return Opened::failure("VideoReader: out of memory for frames");

  const AVRational average = impl->stream->avg_frame_rate;
  const AVRational real = impl->stream->r_frame_rate;
  // The average rate is preferred, for instance 30000/1001 = 29.97; the stream's base rate stands
  // in when there is no average.
  impl->rate = average.num > 0 && average.den > 0 ? av_q2d(average)
               : real.num > 0 && real.den > 0     ? av_q2d(real)
                                                  : 0.0;
  if (impl->stream->start_time != AV_NOPTS_VALUE)
    impl->start = static_cast<double>(impl->stream->start_time) * av_q2d(impl->stream->time_base);
  return std::unique_ptr<VideoReader>(new VideoReader(std::move(impl)));
}

const std::string& VideoReader::path() const { return impl_->path; }
// The size the file declares, which set_output_size does not change.
int VideoReader::width() const { return impl_->stream->codecpar->width; }
int VideoReader::height() const { return impl_->stream->codecpar->height; }
double VideoReader::frame_rate() const { return impl_->rate; }

// Prefers the stream's own length, counted in its time base, and falls back on the container's,
// counted in microseconds. 0 means that neither is known.
double VideoReader::duration() const {
  const AVStream& stream = *impl_->stream;
  if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
    return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  if (impl_->input->duration != AV_NOPTS_VALUE && impl_->input->duration > 0)
    return static_cast<double>(impl_->input->duration) / AV_TIME_BASE;
  return 0.0;
}

// Taken from the file's header and not counted, so FFmpeg leaves it 0 when the container does not
// tell.
std::int64_t VideoReader::frame_count() const { return impl_->stream->nb_frames; }

// Either both sides are given or neither; a single 0 is refused. The new size takes effect at the
// next conversion, which rebuilds the scaler when it differs.
void VideoReader::set_output_size(int width, int height) {
  if (width < 0 || height < 0 || (width == 0) != (height == 0) || !TextureLimits::check(width, height).empty())
    throw std::invalid_argument("VideoReader: cannot scale pictures to " + std::to_string(width) + " × " +
                                std::to_string(height));
  impl_->output_width = width;
  impl_->output_height = height;
}

Result<bool> VideoReader::read_frame(VideoFrame& frame) {
  auto more = advance();
  if (!more || !more.value()) return more;
  if (auto converted = convert_current(frame); !converted) return Result<bool>::failure(converted.error());
  return true;
}

Result<bool> VideoReader::advance() {
  Impl& d = *impl_;
  if (!d.started) {
    d.started = true;
    auto first = d.decode(d.current.get(), d.current_timestamp);
    if (!first) return first;
    if (!first.value()) return false;
    d.has_current = true;
  } else {
    av_frame_unref(d.current.get());
    d.has_current = false;
    // The picture before the damage was already delivered by the previous call. Taking the message
    // out reports it once; calls after that find nothing ahead and return false.
    if (!d.ahead_error.empty()) return Result<bool>::failure(std::exchange(d.ahead_error, {}));
    if (!d.has_ahead) return false;
    // Swaps the handles only, so no pixels are copied, and the frame just emptied becomes the
    // target of the next decode.
    std::swap(d.current, d.ahead);
    d.current_timestamp = d.ahead_timestamp;
    d.has_ahead = false;
    d.has_current = true;
  }
  // A failure here must not fail this call, since the current picture is good; it is kept for the
  // next one.
  auto next = d.decode(d.ahead.get(), d.ahead_timestamp);
  if (!next)
    d.ahead_error = next.error();
  else
    d.has_ahead = next.value();
  return true;
}

void VideoReader::skip_unseen_pictures(std::function<bool(double)> unseen) { impl_->unseen = std::move(unseen); }

double VideoReader::current_timestamp() const { return impl_->current_timestamp; }
// -1 stands both for the end of the video and for a failure still waiting in ahead_error; the next
// advance tells which.
double VideoReader::next_timestamp() const { return impl_->has_ahead ? impl_->ahead_timestamp : -1.0; }

Result<void> VideoReader::convert_current(VideoFrame& frame) {
  if (!impl_->has_current) throw std::logic_error("VideoReader::convert_current without a current picture");
  frame.timestamp = impl_->current_timestamp;
  return impl_->convert(frame);
}

// Takes a finished picture from the decoder if there is one and otherwise feeds it one more packet
// and asks again. Several packets may go in before a picture comes out, and one picture may follow
// another without a new packet.
Result<bool> VideoReader::Impl::decode(AVFrame* into, double& timestamp) {
  if (decoder_done) return false;
  for (;;) {
    int result = avcodec_receive_frame(decoder.get(), into);
    if (result == 0) break;
    if (result == AVERROR_EOF) {
      decoder_done = true;
      return false;
    }
    if (result != AVERROR(EAGAIN)) return Result<bool>::failure(failure("decoding", result));

    if (input_done) {  // the decoder wants input after the flush: nothing more will come
      decoder_done = true;
      return false;
    }
    result = av_read_frame(input.get(), packet.get());
    if (result == AVERROR_EOF) {
      input_done = true;
      // A null packet starts the flush: the decoder then gives out the pictures it held back for
      // reordering, and after them AVERROR_EOF.
      result = avcodec_send_packet(decoder.get(), nullptr);
      if (result < 0 && result != AVERROR_EOF)
        return Result<bool>::failure(failure("flushing the decoder of", result));
      continue;
    }
    if (result < 0) return Result<bool>::failure(failure("reading", result));
    // Packets of other streams, such as sound, and skippable pictures are dropped here. `result`
    // then still holds the success of av_read_frame, so the check below lets the loop go on.
    if (packet->stream_index == stream->index && !skippable(*packet))
      result = avcodec_send_packet(decoder.get(), packet.get());
    // Comes before the check so that the packet's data is released on failure too.
    av_packet_unref(packet.get());
    if (result < 0 && result != AVERROR(EAGAIN)) return Result<bool>::failure(failure("decoding", result));
  }

  const std::int64_t stamp = into->best_effort_timestamp;
  // Without a stamp the picture is placed one frame after the last: at 25 pictures a second, 0.08
  // is followed by 0.12. With no known rate it repeats the last time, and the first picture gets
  // 0.
  timestamp = stamp == AV_NOPTS_VALUE ? (last_timestamp < 0 ? 0.0 : last_timestamp + (rate > 0 ? 1.0 / rate : 0.0))
                                      : static_cast<double>(stamp) * av_q2d(stream->time_base) - start;
  last_timestamp = timestamp;
  any_decoded = true;
  return true;
}

// Converts `current` through `scaled`, whose rows may be padded, into the caller's packed buffer.
// The scaler and `scaled` are kept from picture to picture and remade when the source size, its
// format or the output size changes.
Result<void> VideoReader::Impl::convert(VideoFrame& frame) {
  const AVFrame& source = *current;
  const auto format = static_cast<AVPixelFormat>(source.format);
  const int out_width = output_width > 0 ? output_width : source.width;
  const int out_height = output_height > 0 ? output_height : source.height;
  const bool full_range = is_full_range(source);
  if (!scaler || scaler_width != source.width || scaler_height != source.height || scaler_format != source.format ||
      scaler_out_width != out_width || scaler_out_height != out_height) {
    // Pictures are split into slices over several threads: one thread takes about as long as
    // decoding a 1280 × 720 picture takes on all of them.
    scaler.reset(sws_alloc_context());
    SwsContext* s = scaler.get();
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of one.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (s) {
      av_opt_set_int(s, "srcw", source.width, 0);
      av_opt_set_int(s, "srch", source.height, 0);
      av_opt_set_int(s, "src_format", format, 0);
      av_opt_set_int(s, "dstw", out_width, 0);
      av_opt_set_int(s, "dsth", out_height, 0);
      av_opt_set_int(s, "dst_format", AV_PIX_FMT_RGBA, 0);
      av_opt_set_int(s, "sws_flags", SWS_BILINEAR, 0);
      av_opt_set_int(s, "threads", std::min(cores, 8u), 0);
    }
    if (!s || sws_init_context(s, nullptr, nullptr) < 0) {
      // An empty handle makes the next call try again from the start instead of using a half-made
      // scaler.
      scaler.reset();
      const char* format_name = av_get_pix_fmt_name(format);
      return Result<void>::failure("VideoReader: cannot convert the pictures of '" + path + "' (" +
                                  std::string(format_name ? format_name : "unknown format") + ") to RGBA");
    }
    scaler_width = source.width;
    scaler_height = source.height;
    scaler_format = source.format;
    scaler_out_width = out_width;
    scaler_out_height = out_height;
    tables_space = AVCOL_SPC_UNSPECIFIED;
    // Resetting the space alone would not do: a picture whose own space is unspecified would match
    // it, and the new scaler would never get its tables.
    tables_full_range = !full_range;  // forces the tables below
    // Drops the buffer of the old output size; the empty buf[0] then leads to a new one below.
    av_frame_unref(scaled.get());
  }
  // Setting the colour tables costs more than a small frame's conversion: only on a change.
  if (tables_space != source.colorspace || tables_full_range != full_range) {
    const auto* description = av_pix_fmt_desc_get(format);
    // RGB sources have no YUV matrix to set. For the others the output is full range, with
    // brightness 0 and contrast and saturation at 1.0, written as 1 << 16 in 16.16 fixed point.
    if (description && !(description->flags & AV_PIX_FMT_FLAG_RGB))
      sws_setColorspaceDetails(scaler.get(), coefficients_for(source.colorspace), full_range ? 1 : 0,
                               sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    tables_space = source.colorspace;
    tables_full_range = full_range;
  }
  if (!scaled->buf[0]) {
    scaled->format = AV_PIX_FMT_RGBA;
    scaled->width = out_width;
    scaled->height = out_height;
    if (av_frame_get_buffer(scaled.get(), 0) < 0)
      return Result<void>::failure("VideoReader: out of memory for the pictures of '" + path + "'");
  }
  if (const int result = sws_scale_frame(scaler.get(), scaled.get(), &source); result < 0)
    return Result<void>::failure(failure("converting the pictures of", result));
  frame.width = out_width;
  frame.height = out_height;
  const std::size_t row = static_cast<std::size_t>(out_width) * 4;
  // A buffer used before for the same size keeps its memory, so recycled frames cost no
  // allocation.
  frame.pixels.resize(row * static_cast<std::size_t>(out_height));
  // Copied row by row because linesize may be larger than the width × 4 bytes of a packed row.
  for (int y = 0; y < out_height; ++y)
    std::memcpy(frame.pixels.data() + row * static_cast<std::size_t>(y),
                scaled->data[0] + static_cast<std::ptrdiff_t>(y) * scaled->linesize[0], row);
  return Result<void>::success();
}

}  // namespace gr
