#pragma once
// Frames for the GIF worker, read while earlier ones are encoded: a reading thread fills a small
// ring of frames that are reused (allocated once, so reading costs no fresh memory after the first
// round), and the encoder takes them by number, in any order within the ring, giving each back
// once it no longer needs its pixels. However long the input, at most `slots` frames are in memory.
//
// Frame i lives in slot i % slots; the reader fills frame i only after frame i - slots has been
// released. Any slot count of 1 or more is free of deadlock as long as frames are acquired in
// order of their numbers (several takers may wait at once); more slots let more takers work at
// the same time.
//
// The source reads one frame into the frame it is given (keeping its storage) and returns false at
// the end of the input; an exception from it is the input's failure: `acquire` of the frame that
// failed rethrows it, and later frames count as past the end. Sources run on the reading thread.
//
// Dangers: a pointer from `acquire` is valid until that frame is released. The destructor cancels
// the reading (the reader stops after the frame it is reading) and joins the reader.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/WorkerThread.h"
#include "recording/gif/GifFrame.h"

namespace gr {

class FrameRing {
 public:
  using Source = std::function<bool(GifFrame& frame)>;

  FrameRing(Source source, std::size_t slots, ThreadPriority priority, const std::string& name);
  ~FrameRing();
  FrameRing(const FrameRing&) = delete;
  FrameRing& operator=(const FrameRing&) = delete;

  // Waits until frame `index` has been read; null when the input ended before it. Rethrows the
  // source's exception for the frame whose read failed.
  const GifFrame* acquire(std::size_t index);
  // Gives the frame's slot back to the reader.
  void release(std::size_t index);
  // Ends the reading early: waiting and later `acquire` calls return null at once.
  void cancel();

  // Frames read so far.
  std::size_t frames_read() const;

 private:
  void read_all();

  Source source_;
  std::vector<GifFrame> frames_;
  std::vector<bool> free_;  // per slot: the reader may fill it
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t read_ = 0;
  bool ended_ = false;
  bool stop_ = false;
  std::exception_ptr error_;  // the failure of frame read_
  std::unique_ptr<WorkerThread> reader_;
};

}  // namespace gr
