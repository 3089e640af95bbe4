#pragma once
// Records RGBA frames into an H.264 MP4 file (libx264, yuv420p, index at the front, no audio).
//
// Use:
//   auto made = Mp4Recorder::create({.width = 1280, .height = 720, .output_folder = dataFolder});
//   if (!made) { Log::error(made.error()); return; }
//   std::unique_ptr<Mp4Recorder> recorder = std::move(made).value();
//   recorder->commit_frame(pixels, 1280, 720, clock.seconds());   // every rendered frame
//   auto finish = [recorder = std::move(recorder)] { return recorder->finish(); };
//   Result<std::string> path = co_await background("mp4-finish", finish);  // BackgroundJob.h
//
// File: the recorder chooses the name itself, "recording_<yyyy_MM_dd_HH_mm_ss_mmm>.mp4" (local
// time of creation; "_1", "_2"... before ".mp4" if that name is taken) in the given folder. While
// recording, the data goes to a temporary file beside it; the file is published (publish_file,
// never over an existing file) only after the trailer is written. A recording that fails or is
// disposed of without `finish` removes its temporary file, so no file that looks like a result is
// ever left behind.
//
// Time: frame time stamps (seconds) map to frame slots of the frame rate, slot = round(t * fps);
// the first committed frame is slot 0 of the file. A frame whose slot is not after the previous
// frame's is dropped (counted in `stats().frames_dropped`). A gap (slots skipped because frames
// came late) is kept as time: the previous picture simply stays on screen longer and the file's
// duration stays true to the clock; no frame is invented (counted in `stats().slots_skipped`).
//
// Threads: the recorder is used by one thread at a time (`create`, `commit_frame`, `finish`,
// destruction); the main thread records, and hands the recorder over to a background job for
// `finish`. Each frame is converted to YUV 4:2:0 (Yuv420Converter) on the caller's thread as it is
// handed over, straight into a frame buffer; encoding runs on the recorder's own worker
// (`TaskWorker`, a task a frame), which takes a few frames ahead; when that many wait,
// `commit_frame` BLOCKS until one is taken, so no frame is ever lost to a slow encoder (a headless
// export simply runs at encoder speed). `finish` BLOCKS
// until the encoder's thread has flushed, written the trailer and moved the file into place: call
// it from a background job, not from the frame loop.
//
// Repeats (`hold_repeated_frames`, off by default): a frame whose pixels equal the last accepted
// frame's is not encoded; the picture before simply stays on screen through its slot, as after a
// gap (counted in `stats().frames_held`). A clip that holds its last pose for seconds then costs
// the encoder nothing for those seconds. The file keeps its time line: the held picture is
// encoded again as a key frame once a key-frame interval has passed since the last key frame
// placed, and once more at its last slot when `finish` comes during a hold, so the file lasts
// as long as the frames handed over and a player can seek anywhere in it. Off, every accepted
// frame is encoded (the bytes of the file do not depend on this code). A frame announced by
// `next_frame_repeats` is taken as a repeat without comparing its pixels when the frame before
// it was compared (debug builds compare them all the same, and log an error if they differ).
//
// Dangers: destroying a recorder without `finish` stops at once and deletes the partial file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/engine/Result.h"
#include "platform/video/FrameSink.h"

namespace gr {

class Mp4Recorder final : public FrameSink {
 public:
  struct Settings {
    int width = 0;   // even, 2..8192
    int height = 0;  // even, 2..8192
    float frame_rate = 30.0f;
    int audio_sample_rate = 0;    // must be 0: there is no audio input; the file has no audio stream
    int audio_channel_count = 0;  // must be 0
    std::int64_t bit_rate = 5909760;  // bits per second
    float key_frame_interval = 3.0f;  // seconds between key frames (GOP = interval * frame rate)
    std::filesystem::path output_folder;  // must exist
    // "veryfast": see docs/platform-video.md for the measurements behind this default.
    std::string preset = "veryfast";
    int queue_depth = 3;  // frames waiting for the encoder, 1..16 (bounds memory: (depth + 2) * w * h * 1.5)
    // See "Repeats" above; keeps a copy of the last frame (w * h * 4 bytes).
    bool hold_repeated_frames = false;
  };

  struct Stats {
    std::int64_t frames_accepted = 0;  // queued for the file
    std::int64_t frames_dropped = 0;   // slot not after the previous frame's
    std::int64_t slots_skipped = 0;    // empty slots between accepted frames
    std::int64_t frames_held = 0;      // repeats not encoded (hold_repeated_frames)
  };

  static Result<std::unique_ptr<Mp4Recorder>> create(Settings settings);
  // The parameters in the order the recording controller knows them.
  static Result<std::unique_ptr<Mp4Recorder>> create(int width, int height, float frame_rate,
                                                          int audio_sample_rate,
                                                          int audio_channel_count,
                                                          std::int64_t bit_rate,
                                                          float key_frame_interval,
                                                          std::filesystem::path output_folder);
  ~Mp4Recorder() override;
  Mp4Recorder(const Mp4Recorder&) = delete;
  Mp4Recorder& operator=(const Mp4Recorder&) = delete;

  // Queues one frame (see FrameSink for the layout). Fails on a frame of the wrong size, a
  // non-finite time stamp, after `finish`, or once encoding has failed (with FFmpeg's reason).
  // A dropped frame is a success.
  Result<void> commit_frame(std::span<const std::uint8_t> rgba, int width, int height,
                           double timestamp) override;
  // The same, from rows where they lie (see FrameSink): read once, converted straight into the
  // queue, top row first. A frame that would be dropped is not read at all.
  Result<void> commit_rows(const std::uint8_t* top_row, std::ptrdiff_t row_step, int width, int height,
                          double timestamp) override;
  void next_frame_repeats() override;

  // Ends the recording (no frame is accepted afterwards) and waits until the file is complete:
  // the full path of the file, or the error (encoding failed, no frame was recorded, the file could
  // not be moved into place, finish was already called).
  Result<std::string> finish();

  int width() const;
  int height() const;
  float frame_rate() const;
  // Where the file will be (its name may still get a "_N" if another file takes it first).
  const std::string& output_path() const;
  // Where the data goes until the trailer is written: a temporary file in the output folder.
  const std::string& temporary_path() const;
  Stats stats() const;

 private:
  struct Impl;
  explicit Mp4Recorder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace gr
