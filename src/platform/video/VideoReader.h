#pragma once
// Decodes the video stream of a file, frame by frame, into RGBA8 pictures with time stamps (for
// video playback into a capture target and for thumbnails), at the video's own size or scaled
// straight to another (`set_output_size`).
//
//   auto opened = VideoReader::open(path);
//   if (!opened) { Log::error(opened.error()); return; }
//   VideoFrame frame;
//   while (true) {
//     auto more = opened.value()->read_frame(frame);
//     if (!more) { Log::error(more.error()); break; }   // damaged data
//     if (!more.value()) break;                         // end of the video
//     use(frame);
//   }
//
// Only local regular files in a video container format are read (MP4/MOV, Matroska/WebM, AVI, FLV,
// MPEG program and transport streams, Ogg, ASF): the path always goes to FFmpeg's file protocol
// and no other protocol is allowed, so a string such as "http://..." is refused as a missing file
// rather than fetched, a device or a pipe is refused before FFmpeg sees it, and a playlist or a
// concat list that would name other files or addresses is refused as an unknown kind. A video
// whose pictures are over the renderer's limit (TextureLimits) is refused. Colours follow the stream's
// colour tags (BT.709 or BT.601, limited or full range; untagged is read as BT.601 limited).
// No seeking yet: open the file again to start over.
//
// Danger: one reader belongs to one thread at a time. Decoding runs on FFmpeg's own decoder
// threads inside `read_frame`, which blocks until a picture is ready.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Result.h"
#include "platform/video/VideoFrame.h"

namespace gr {

class VideoReader {
 public:
  // Fails with a message naming the file for a missing file, a folder, a file FFmpeg cannot read,
  // a file without a video stream, or a codec without a decoder.
  static Result<std::unique_ptr<VideoReader>> open(const std::filesystem::path& path);
  ~VideoReader();
  VideoReader(const VideoReader&) = delete;
  VideoReader& operator=(const VideoReader&) = delete;

  const std::string& path() const;
  int width() const;
  int height() const;
  double frame_rate() const;          // average frames per second; 0 when the file does not say
  double duration() const;            // seconds; 0 when the file does not say
  std::int64_t frame_count() const;   // as the container states it; 0 when it does not say

  // Pictures come out at this size (0 × 0: the video's own); throws std::invalid_argument for a
  // size that is negative or over TextureLimits.
  void set_output_size(int width, int height);

  // Decodes the next picture into `frame`, reusing its pixel buffer. true: a picture was read;
  // false: the video has ended (and stays ended); error: the data is damaged or unreadable.
  Result<bool> read_frame(VideoFrame& frame);

  // The same in two steps, for callers that skip pictures without paying for their conversion:
  // `advance` decodes the next picture (and the one after it, so that `next_timestamp` knows when
  // this one ends) and `convert_current` turns it into RGBA at the output size.
  Result<bool> advance();
  double current_timestamp() const;
  // The time of the picture after the current one; a negative value when the current one is the
  // last.
  double next_timestamp() const;
  Result<void> convert_current(VideoFrame& frame);

  // `unseen(t)` says that a picture at time t (seconds, as the time stamps) will not be looked at.
  // Such pictures are not even decoded when no other picture needs them (H.264 pictures marked
  // as referred to by none); the others are decoded as ever, so every picture that comes out is
  // the same as without this. The first picture is always decoded.
  void skip_unseen_pictures(std::function<bool(double)> unseen);

 private:
  struct Impl;
  explicit VideoReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace gr
