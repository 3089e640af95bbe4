/*
 * Decodes a whole sound held in memory into one clip of interleaved float samples with FFmpeg, and
 * maps sound formats to and from their names. FFmpeg pulls the bytes through a pair of read and
 * seek callbacks that share one cursor, so no file is touched. Data runs from container to packets
 * to decoder frames, and each sample is turned into a float as it is appended. Every step that
 * fails ends the decode with a message that starts with the caller's subject, and no partial clip
 * is returned then.
 */
#include "platform/video/SoundClip.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/video/FfmpegDiagnostics.h"
#include "platform/video/FfmpegHandles.h"
#include "platform/video/FfmpegLibraries.h"

namespace gr {
namespace {

struct FormatName {
  SoundFormat format;
  std::string_view name;
  const char* demuxer;  // FFmpeg's name for the container; null: probe the bytes
};
// Serves both name lookups and the choice of demuxer, so a format missing here would be named
// "unknown" and could not be parsed.
constexpr std::array<FormatName, 13> kFormats{{
    {SoundFormat::Unknown, "unknown", nullptr},
    {SoundFormat::Aac, "aac", "aac"},
    {SoundFormat::Aiff, "aiff", "aiff"},
    {SoundFormat::It, "it", nullptr},
    {SoundFormat::Mod, "mod", nullptr},
    {SoundFormat::Mpeg, "mpeg", "mp3"},
    {SoundFormat::OggVorbis, "oggvorbis", "ogg"},
    {SoundFormat::S3m, "s3m", nullptr},
    {SoundFormat::Wav, "wav", "wav"},
    {SoundFormat::Xm, "xm", nullptr},
    {SoundFormat::Xma, "xma", nullptr},
    {SoundFormat::Vag, "vag", nullptr},
    {SoundFormat::AudioQueue, "audioqueue", nullptr},
}};

// Sound containers only: a reply that FFmpeg would read as a playlist or a video is refused.
bool is_sound_container(const AVInputFormat* format) {
  // The demuxer's name is compared as a whole, so a comma-separated list such as "matroska,webm"
  // is one entry and must match FFmpeg's spelling exactly.
  static constexpr std::array<std::string_view, 12> kAllowed{"wav", "mp3", "ogg", "aiff", "aac", "flac",
                                                             "mov,mp4,m4a,3gp,3g2,mj2", "libmodplug", "au",
                                                             "caf", "w64", "matroska,webm"};
  return std::find(kAllowed.begin(), kAllowed.end(), std::string_view(format->name)) != kAllowed.end();
}

// Borrows the caller's bytes, which must outlive the input. `at` never passes the end: both
// callbacks keep it within 0..size, and the subtraction in read_memory relies on that to not wrap
// around.
struct MemoryInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

int read_memory(void* opaque, std::uint8_t* buffer, int size) {
  auto& input = *static_cast<MemoryInput*>(opaque);
  const std::size_t n = std::min(static_cast<std::size_t>(size), input.bytes.size() - input.at);
  // The end must be reported as AVERROR_EOF, not as 0 bytes. With 100 bytes and the cursor at 90,
  // a request for 64 yields 10, and the next one yields the end.
  if (n == 0) return AVERROR_EOF;
  std::memcpy(buffer, input.bytes.data() + input.at, n);
  input.at += n;
  return static_cast<int>(n);
}

std::int64_t seek_memory(void* opaque, std::int64_t offset, int whence) {
  auto& input = *static_cast<MemoryInput*>(opaque);
  const auto size = static_cast<std::int64_t>(input.bytes.size());
  // FFmpeg asks for the total size this way; the cursor must not move.
  if (whence == AVSEEK_SIZE) return size;
  std::int64_t target = offset;
  // The mask strips extra flags such as AVSEEK_FORCE from `whence`. With 1000 bytes, SEEK_END and
  // offset -128 give 872; a target equal to the size is allowed, and the next read then reports
  // the end.
  if ((whence & 3) == SEEK_CUR) target += static_cast<std::int64_t>(input.at);
  else if ((whence & 3) == SEEK_END) target += size;
  if (target < 0 || target > size) return -1;
  input.at = static_cast<std::size_t>(target);
  return target;
}

struct IoDeleter {
  void operator()(AVIOContext* io) const {
    // avio_context_free does not free the buffer. It is freed through the context because FFmpeg
    // may have replaced the one allocated at the start.
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};

// Reads one sample as a float, with integer formats scaled to -1..1. Planar frames hold one plane
// per channel, packed ones interleave them in plane 0: for stereo, channel 1 at index 3 is slot 3
// of plane 1, or slot 3 * 2 + 1 = 7 of plane 0. A sample format not listed reads as silence.
float sample_at(const AVFrame& frame, int channel, int index, int channels) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format);
  const int plane = planar ? channel : 0;
  const int slot = planar ? index : index * channels + channel;
  const std::uint8_t* data = frame.extended_data[plane];
  switch (av_get_packed_sample_fmt(format)) {
    // Unsigned bytes are centred on 128: 0 becomes -1, 128 becomes 0 and 255 about 0.992.
    case AV_SAMPLE_FMT_U8: return (static_cast<float>(data[slot]) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const std::int16_t*>(data)[slot] / 32768.0f;
    case AV_SAMPLE_FMT_S32: return static_cast<float>(reinterpret_cast<const std::int32_t*>(data)[slot] / 2147483648.0);
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(data)[slot];
    case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(data)[slot]);
    default: return 0.0f;
  }
}


}  // namespace

std::string_view sound_format_name(SoundFormat format) {
  for (const auto& f : kFormats)
    if (f.format == format) return f.name;
  return "unknown";
}

std::optional<SoundFormat> parse_sound_format(std::string_view name) {
  for (const auto& f : kFormats)
    if (f.name == name) return f.format;
  return std::nullopt;
}

Result<std::shared_ptr<SoundClip>> SoundClip::decode(std::span<const std::uint8_t> bytes, SoundFormat format,
                                                     std::string_view what, std::size_t max_samples) {
  using R = Result<std::shared_ptr<SoundClip>>;
  const std::string subject(what);
  // Has to come before the first FFmpeg call below.
  if (auto loaded = ffmpeg::load(); !loaded) return R::failure(subject + ": " + loaded.error());
  if (bytes.empty()) return R::failure(subject + ": no bytes to decode as a sound");
  // Declared before `io` and `container`: locals are destroyed in reverse order, so the container
  // goes first, then the I/O context, then the input they read from.
  MemoryInput input{bytes};
  constexpr int kBufferSize = 64 * 1024;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
  if (!buffer) return R::failure(subject + ": out of memory");
  std::unique_ptr<AVIOContext, IoDeleter> io(
      avio_alloc_context(buffer, kBufferSize, 0, &input, read_memory, nullptr, seek_memory));
  if (!io) {
    // Without a context nothing owns the buffer yet, so it is freed by hand.
    av_free(buffer);
    return R::failure(subject + ": out of memory");
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return R::failure(subject + ": out of memory");
  raw->pb = io.get();
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  // Stays null for formats without a demuxer name, and FFmpeg then probes the bytes.
  const AVInputFormat* hinted = nullptr;
  for (const auto& f : kFormats)
    if (f.format == format && f.demuxer) hinted = av_find_input_format(f.demuxer);
  // On failure avformat_open_input frees the context itself and nulls `raw`, so it is handed to an
  // owner only after success.
  if (int rc = avformat_open_input(&raw, nullptr, hinted, nullptr); rc < 0)
    return R::failure(subject + ": not a sound (" + ffmpeg::error_text(rc) + ")");
  ffmpeg::InputFormatPtr container(raw);
  if (!is_sound_container(container->iformat))
    return R::failure(subject + ": " + container->iformat->name + " is not a sound format");
  if (int rc = avformat_find_stream_info(container.get(), nullptr); rc < 0)
    return R::failure(subject + ": cannot read the sound (" + ffmpeg::error_text(rc) + ")");
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(container.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return R::failure(subject + ": holds no sound stream");
  ffmpeg::CodecContextPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), container->streams[stream]->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0)
    return R::failure(subject + ": cannot decode its " + codec->name + " sound");

  auto clip = std::make_shared<SoundClip>();
  clip->sample_rate = decoder->sample_rate;
  clip->channels = decoder->ch_layout.nb_channels;
  // Also guards the division by the channel count below.
  if (clip->sample_rate <= 0 || clip->channels <= 0 || clip->channels > 8)
    return R::failure(subject + ": the sound has " + std::to_string(clip->channels) + " channels at " +
                      std::to_string(clip->sample_rate) + " Hz, which is not playable");
  // The limit counts samples over all channels and is rounded down to whole frames: 7 samples in
  // stereo allow 3 frames. A longer sound is cut there, not refused.
  const std::size_t max_frames = max_samples / static_cast<std::size_t>(clip->channels);
  ffmpeg::PacketPtr packet(av_packet_alloc());
  ffmpeg::FramePtr frame(av_frame_alloc());
  bool full = false;
  // Takes every frame the decoder has ready. EAGAIN (it needs another packet) and EOF (fully
  // flushed) are normal ends and give 0. Once the clip is full, remaining frames are still
  // received but not stored.
  auto drain = [&]() -> int {
    while (true) {
      const int rc = avcodec_receive_frame(decoder.get(), frame.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
      if (rc < 0) return rc;
      for (int i = 0; i < frame->nb_samples && !full; ++i) {
        for (int c = 0; c < clip->channels; ++c) clip->samples.push_back(sample_at(*frame, c, i, clip->channels));
        full = clip->frames() >= max_frames;
      }
    }
  };
  while (!full && av_read_frame(container.get(), packet.get()) >= 0) {
    // Packets of other streams, and those the decoder rejects, are skipped; an error while
    // receiving frames fails the whole decode.
    if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
      if (int rc = drain(); rc < 0) return R::failure(subject + ": the sound is damaged (" + ffmpeg::error_text(rc) + ")");
    }
    // Needed for skipped packets too, since av_read_frame hands over a new reference each time.
    av_packet_unref(packet.get());
  }
  // A null packet starts the flush, which releases frames the decoder still holds back. An error
  // here is ignored, so what was decoded before it is kept.
  avcodec_send_packet(decoder.get(), nullptr);
  (void)drain();
  if (clip->samples.empty()) return R::failure(subject + ": the sound holds no samples");
  return clip;
}

}  // namespace gr
