/*
 * Makes the input of the media tests and inspects what they write. Scratch folders hold the
 * output, and the frame makers return tightly packed RGBA pixels that depend on their arguments
 * alone. A finished file can be examined in two ways: probe goes through FFmpeg's demuxer and
 * reads packets without decoding them, while top_level_boxes walks the raw bytes without FFmpeg.
 */
#include "MediaTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace gr::test {

ScratchFolder::ScratchFolder() {
  static std::atomic<int> counter{0};
  // The process id keeps test processes running at once apart, and the counter keeps folders
  // within one process apart.
  path_ = std::filesystem::temp_directory_path() /
          ("gr-media-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // An earlier process with the same id may have left a folder of this name, and the tests count
  // on an empty one.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The overload with an error code does not throw on a failed removal; an exception leaving a
  // destructor would end the process.
  std::filesystem::remove_all(path_, error);
}

std::vector<std::string> ScratchFolder::file_names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives its entries in no particular order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint8_t> pattern_frame(int width, int height, int index) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  // The block moves 7 pixels a frame and wraps before it would leave the picture: at width 64 it
  // is 12 wide and starts at 0 to 51, so frame 8 has it at 56 % 52 = 4. The max keeps the divisor
  // from being 0 for a width of 0.
  const int block_x = (index * 7) % std::max(1, width - width / 5);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      const bool block = x >= block_x && x < block_x + width / 5 && y > height / 3 && y < height / 2;
      p[0] = block ? 250 : static_cast<std::uint8_t>((x + index * 3) & 0xff);
      p[1] = block ? 240 : static_cast<std::uint8_t>((y * 2 + index) & 0xff);
      p[2] = block ? 30 : static_cast<std::uint8_t>(((x ^ y) + index * 5) & 0xff);
      p[3] = 255;
    }
  }
  return pixels;
}

std::vector<std::uint8_t> flat_frame(int width, int height, std::uint8_t r, std::uint8_t g,
                                     std::uint8_t b) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
    pixels[i + 3] = 255;
  }
  return pixels;
}

// On failure only `error` is filled in and the other fields keep their defaults. All streams are
// counted, but the details and packets come from the first video stream; without one they stay at
// their defaults.
ProbedFile probe(const std::filesystem::path& file) {
  ProbedFile probed;
  AVFormatContext* input = nullptr;
  // The explicit protocol keeps FFmpeg from taking a colon in the path for the end of a protocol
  // name.
  const std::string url = "file:" + file.string();
  if (avformat_open_input(&input, url.c_str(), nullptr, nullptr) < 0) {
    probed.error = "cannot open " + file.string();
    return probed;
  }
  if (avformat_find_stream_info(input, nullptr) < 0) {
    probed.error = "cannot read stream info of " + file.string();
    // From here on the file is open, so every way out has to close it.
    avformat_close_input(&input);
    return probed;
  }
  int video = -1;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    switch (stream->codecpar->codec_type) {
      case AVMEDIA_TYPE_VIDEO:
        ++probed.video_streams;
        if (video < 0) video = static_cast<int>(i);
        break;
      case AVMEDIA_TYPE_AUDIO: ++probed.audio_streams; break;
      default: ++probed.other_streams; break;
    }
  }
  if (video >= 0) {
    const AVStream* stream = input->streams[video];
    probed.codec = avcodec_get_name(stream->codecpar->codec_id);
    const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
    // FFmpeg returns null for a format it has no name for, and a std::string must not be assigned
    // from null.
    probed.pixel_format = format ? format : "";
    const char* space = av_color_space_name(stream->codecpar->color_space);
    const char* range = av_color_range_name(stream->codecpar->color_range);
    probed.colour_space = space ? space : "";
    probed.colour_range = range ? range : "";
    probed.width = stream->codecpar->width;
    probed.height = stream->codecpar->height;
    probed.avg_rate_num = stream->avg_frame_rate.num;
    probed.avg_rate_den = stream->avg_frame_rate.den;
    probed.real_rate_num = stream->r_frame_rate.num;
    probed.real_rate_den = stream->r_frame_rate.den;
    // A container may give no duration; the field then stays 0.
    if (stream->duration != AV_NOPTS_VALUE)
      probed.stream_duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    AVPacket* packet = av_packet_alloc();
    // Times are counted from the stream's start, so a file whose first timestamp is not 0 still
    // begins at slot 0.
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    while (av_read_frame(input, packet) >= 0) {
      if (packet->stream_index == video) {
        ++probed.packets;
        const double seconds = static_cast<double>(packet->pts - start) * av_q2d(stream->time_base);
        // Seconds become slots of 1/30 s: with a time base of 1/15360, a pts of 1024 is 0.0667 s
        // and gives slot 2. Rounding absorbs the floating-point error.
        probed.packet_pts.push_back(std::llround(seconds * 30.0));
        if (packet->flags & AV_PKT_FLAG_KEY) probed.key_frame_pts.push_back(std::llround(seconds * 30.0));
      }
      // The packet is reused, so its data has to be released before the next read.
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // Packets arrive in decoding order, which differs from display order when there are B-frames.
    std::sort(probed.key_frame_pts.begin(), probed.key_frame_pts.end());
    std::sort(probed.packet_pts.begin(), probed.packet_pts.end());
  }
  avformat_close_input(&input);
  return probed;
}

// Reads each box's header and jumps over its content by the size found there. A damaged or cut-off
// header ends the walk, and the types found so far are returned. A missing file throws from
// file_size.
std::vector<std::string> top_level_boxes(const std::filesystem::path& file) {
  std::vector<std::string> types;
  std::ifstream in(file, std::ios::binary);
  const auto total = static_cast<std::uint64_t>(std::filesystem::file_size(file));
  std::uint64_t offset = 0;
  while (offset + 8 <= total) {
    unsigned char header[16];
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(reinterpret_cast<char*>(header), 8)) break;
    // Sizes are big-endian and include the header: bytes 00 00 00 20 mean 32, so the next box
    // starts 32 bytes after this one.
    std::uint64_t size = (std::uint64_t{header[0]} << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
    types.emplace_back(reinterpret_cast<char*>(header + 4), 4);
    if (size == 1) {
      // A size of 1 says that the real size follows the type as a 64-bit number.
      if (!in.read(reinterpret_cast<char*>(header + 8), 8)) break;
      size = 0;
      for (int i = 8; i < 16; ++i) size = (size << 8) | header[i];
    } else if (size == 0) {
      // A size of 0 means the box runs to the end of the file, which makes it the last one.
      size = total - offset;
    }
    // A size smaller than the header cannot be right, and a 64-bit size of 0 would keep the loop
    // at the same offset for ever.
    if (size < 8) break;
    offset += size;
  }
  return types;
}

}  // namespace gr::test
