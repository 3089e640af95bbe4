/*
 * Encodes GIF frames on helper threads ahead of the moment their data is wanted. `add_copy()` and
 * `add()` queue a frame and return a ticket, a helper encodes the oldest queued one, and `take()`
 * waits for the result, while `drop()` gives it up. The queue, spare buffers and ticket stages are
 * shared and handled under the crew's hold, which is released only for copying pixels and
 * encoding.
 */
#include "recording/gif/EarlyEncoder.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "recording/gif/EncodeBuffers.h"

namespace gr {

EarlyEncoder::EarlyEncoder(int sample_interval, GifEncoder::Path path, ThreadPriority priority, std::size_t helpers,
                           std::size_t pending_limit)
    : sample_interval_(sample_interval),
      path_(path),
      pending_limit_(std::max<std::size_t>(pending_limit, 1)),
      crew_("gif-early", priority) {
  add_helpers(helpers);
}

// Stops the helpers first, as they use the queue and the buffers that are destroyed next.
EarlyEncoder::~EarlyEncoder() { crew_.stop(); }

void EarlyEncoder::add_helpers(std::size_t count) {
  if (count == 0) return;
  crew_.start(count, [this] { helper(); });
  helpers_ += count;
}

EarlyEncoder::TicketPtr EarlyEncoder::add_copy(std::span<const Color32> pixels, int width, int height, bool wait) {
  HelperCrew::Hold hold = crew_.hold();
  // Counts pooled frames both queued and being encoded: with a limit of 2, one in each state makes
  // a third caller wait, or get null when `wait` is false.
  while (pooled_in_use_ >= pending_limit_) {
    if (!wait || crew_.stopping()) return nullptr;
    hold.wait();
  }
  std::vector<Color32> buffer;
  if (!spare_.empty()) {
    buffer = std::move(spare_.back());
    spare_.pop_back();
  }
  // Reserved before the hold is released for the copy, so another caller cannot take the same
  // place meanwhile.
  ++pooled_in_use_;
  // The copy without the lock: the helpers go on meanwhile. A spare buffer has the room already.
  try {
    hold.unlocked([&] { buffer.assign(pixels.begin(), pixels.end()); });
  } catch (...) {
    --pooled_in_use_;
    throw;
  }
  auto ticket = std::make_shared<Ticket>();
  ticket->width_ = width;
  ticket->height_ = height;
  Job job{ticket, GifFrame{width, height, std::move(buffer)}, true};
  jobs_.push_back(std::move(job));
  hold.changed();
  return ticket;
}

EarlyEncoder::TicketPtr EarlyEncoder::add(GifFrame frame) {
  auto ticket = std::make_shared<Ticket>();
  ticket->width_ = frame.width;
  ticket->height_ = frame.height;
  HelperCrew::Hold hold = crew_.hold();
  // Not pooled: the frame brings its own pixels, so it neither waits for the limit nor counts
  // towards it.
  jobs_.push_back(Job{ticket, std::move(frame), false});
  hold.changed();
  return ticket;
}

void EarlyEncoder::drop(const TicketPtr& ticket) {
  if (!ticket) return;
  HelperCrew::Hold hold = crew_.hold();
  if (ticket->stage_ == Ticket::Stage::Done) {
    ticket->encoded_.reset();
  } else if (ticket->stage_ == Ticket::Stage::Waiting) {
    // Not started: out of the queue, its buffer free for the next frame.
    const auto job = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.ticket == ticket; });
    if (job != jobs_.end()) {
      if (job->pooled) {
        if (spare_.size() < pending_limit_) spare_.push_back(std::move(job->frame.pixels));
        --pooled_in_use_;
      }
      jobs_.erase(job);
    }
  }
  // A frame being encoded is finished, and its result thrown away (the helper sees the stage).
  ticket->stage_ = Ticket::Stage::Dropped;
  hold.changed();
}

EncodedFrame EarlyEncoder::take(const TicketPtr& ticket) {
  if (!ticket) throw std::invalid_argument("no frame to take from the early encoder");
  HelperCrew::Hold hold = crew_.hold();
  for (;;) {
    if (ticket->stage_ == Ticket::Stage::Done) break;
    if (ticket->stage_ == Ticket::Stage::Dropped)
      throw std::runtime_error("the frame was dropped before it was encoded");
    if (crew_.stopping()) throw std::runtime_error("the frame's encoding stopped before it was done");
    hold.wait();
  }
  // The error stays in the ticket, so a repeated take throws it again.
  if (ticket->error_) std::rethrow_exception(ticket->error_);
  if (!ticket->encoded_) throw std::runtime_error("the frame's encoded data was taken already");
  EncodedFrame encoded = std::move(*ticket->encoded_);
  // A moved-from optional still holds a value; the reset is what lets a second take be detected.
  ticket->encoded_.reset();
  return encoded;
}

void EarlyEncoder::helper() {
  // One set per helper, reused from frame to frame and touched without the hold.
  EncodeBuffers buffers;
  HelperCrew::Hold hold = crew_.hold();
  for (;;) {
    // Checked before the queue, so a stop leaves queued frames unencoded and `take()` throws for
    // them.
    if (crew_.stopping()) return;
    if (jobs_.empty()) {
      hold.wait();
      continue;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Stays valid during the encoding even if the caller lets go of its ticket, because `job`
    // shares ownership.
    Ticket& ticket = *job.ticket;
    ticket.stage_ = Ticket::Stage::Encoding;
    std::optional<EncodedFrame> encoded;
    std::exception_ptr error;
    hold.unlocked([&] {
      try {
        encoded.emplace(GifEncoder::encode_image(job.frame, sample_interval_, path_, buffers));
      } catch (...) {
        error = std::current_exception();
      }
    });
    // `drop()` may have changed the stage while the hold was released; the result is then
    // discarded, but the buffer below still goes back.
    if (ticket.stage_ == Ticket::Stage::Encoding) {
      ticket.encoded_ = std::move(encoded);
      ticket.error_ = error;
      ticket.stage_ = Ticket::Stage::Done;
    }
    if (job.pooled) {
      if (spare_.size() < pending_limit_) spare_.push_back(std::move(job.frame.pixels));
      --pooled_in_use_;
    }
    hold.changed();
  }
}

}  // namespace gr
