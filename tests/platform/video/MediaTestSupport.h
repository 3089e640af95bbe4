#pragma once
// Shared helpers of the media tests: a scratch folder, a stand-in for the main-thread queue,
// synthetic frames, and an independent look at a written file through FFmpeg's demuxer.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gr::test {

// A fresh, empty folder under the system temp folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }
  std::vector<std::string> file_names() const;  // sorted

 private:
  std::filesystem::path path_;
};

// Moving gradients and a bright block: something x264 has to work on, cheap to make.
std::vector<std::uint8_t> pattern_frame(int width, int height, int index);
std::vector<std::uint8_t> flat_frame(int width, int height, std::uint8_t r, std::uint8_t g,
                                     std::uint8_t b);

struct ProbedFile {
  std::string error;  // empty when the file could be opened
  std::string codec;
  std::string pixel_format;
  std::string colour_space;  // the matrix tag, FFmpeg's name ("bt709", "smpte170m", ...)
  std::string colour_range;  // "tv" (limited) or "pc" (full)
  int width = 0;
  int height = 0;
  int avg_rate_num = 0, avg_rate_den = 0;
  int real_rate_num = 0, real_rate_den = 0;
  int video_streams = 0;
  int audio_streams = 0;
  int other_streams = 0;
  std::int64_t packets = 0;
  double stream_duration = 0.0;  // seconds
  std::vector<std::int64_t> key_frame_pts;  // in frame slots (1/30 s), sorted
  std::vector<std::int64_t> packet_pts;     // every packet's, in frame slots (1/30 s), sorted
};
ProbedFile probe(const std::filesystem::path& file);

// The types of the top-level boxes of an MP4 file, in file order ("ftyp", "moov", "mdat", ...).
std::vector<std::string> top_level_boxes(const std::filesystem::path& file);

}  // namespace gr::test
