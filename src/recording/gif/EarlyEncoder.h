#pragma once
// Encodes GIF frames while they are still being taken, on helper threads, so that a recording
// keeps each frame's few kilobytes of palette and LZW data instead of its pixels (a 640 × 360
// frame is 900 KB of RGBA; the system zeroes every fresh page of it, a third of a one-core GIF
// recording when 48 frames are kept). Encoding a frame depends on nothing but the frame and the
// sampling settings (GifEncoder::encode_image), so a frame encoded early gives the bytes it would
// have given at the save.
//
// The owner adds frames in display order and gets a ticket for each; a ticket's frame is waited
// for with `take` (any thread, once) or given up with `drop` (a frame the recording no longer
// keeps: not encoded when no helper has started on it). The pixels of frames added by copy wait in
// at most `pending_limit` reused buffers: with no buffer free, `add_copy` either waits for one or
// declines (the caller keeps the frame itself). Frames are encoded oldest first.
//
// Threads: `helpers` threads (a HelperCrew) at the given priority, more with `add_helpers` (with
// none, frames wait until there is one: a `take` then waits for ever). The
// destructor stops them: frames not started are never encoded, a frame being encoded is finished
// first, and a `take` still waiting then fails. Only the owner adds, drops and adds helpers; any one
// thread may take.
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/engine/HelperCrew.h"
#include "recording/gif/EncodedFrame.h"
#include "recording/gif/GifEncoder.h"
#include "recording/gif/GifFrame.h"

namespace gr {

class EarlyEncoder {
 public:
  // One frame's place: its size, and its encoded frame once a helper has made it.
  class Ticket {
   public:
    int width() const { return width_; }
    int height() const { return height_; }

   private:
    friend class EarlyEncoder;
    enum class Stage { Waiting, Encoding, Done, Dropped };
    int width_ = 0;
    int height_ = 0;
    Stage stage_ = Stage::Waiting;  // under the crew's lock
    std::optional<EncodedFrame> encoded_;
    std::exception_ptr error_;
  };
  using TicketPtr = std::shared_ptr<Ticket>;

  EarlyEncoder(int sample_interval, GifEncoder::Path path, ThreadPriority priority, std::size_t helpers,
               std::size_t pending_limit);
  ~EarlyEncoder();
  EarlyEncoder(const EarlyEncoder&) = delete;
  EarlyEncoder& operator=(const EarlyEncoder&) = delete;

  // Copies `width` × `height` colours (a GifFrame's rows: bottom row first) into a free buffer and
  // queues them. With every buffer in use: waits for one when `wait`, else returns null and copies
  // nothing.
  TicketPtr add_copy(std::span<const Color32> pixels, int width, int height, bool wait);
  // Queues a frame the caller gives up (no copy, no limit).
  TicketPtr add(GifFrame frame);
  // The frame is no longer wanted: dropped unless a helper has started on it.
  void drop(const TicketPtr& ticket);
  void add_helpers(std::size_t count);
  std::size_t helpers() const { return helpers_; }
  // Waits for the ticket's frame and hands it over (once); rethrows the error its encoding raised.
  // Throws std::runtime_error when the encoder stops first or the ticket was dropped.
  EncodedFrame take(const TicketPtr& ticket);

  int sample_interval() const { return sample_interval_; }
  GifEncoder::Path path() const { return path_; }

 private:
  struct Job {
    TicketPtr ticket;
    GifFrame frame;
    bool pooled = false;  // its pixels' buffer goes back to `spare_` afterwards
  };
  void helper();

  const int sample_interval_;
  const GifEncoder::Path path_;
  const std::size_t pending_limit_;
  std::size_t helpers_ = 0;  // the owner's
  // Shared with the helpers, under the crew's lock.
  std::deque<Job> jobs_;
  std::vector<std::vector<Color32>> spare_;  // buffers of finished copies
  std::size_t pooled_in_use_ = 0;            // copies waiting or being encoded
  // Declared after the state it shares, so the helpers are joined before that goes.
  HelperCrew crew_;
};

}  // namespace gr
