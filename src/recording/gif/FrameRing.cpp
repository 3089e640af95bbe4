/*
 * Passes frames from one reading thread to the encoding threads. One mutex guards the counters and
 * slot flags, and one condition variable serves both sides, hence `notify_all`: a single wake-up
 * could reach the wrong waiter.
 */
#include "recording/gif/FrameRing.h"

#include <stdexcept>

namespace gr {

FrameRing::FrameRing(Source source, std::size_t slots, ThreadPriority priority, const std::string& name)
    : m_Source(std::move(source)), m_Frames(slots), m_Free(slots, true) {
  if (slots == 0) throw std::invalid_argument("a frame ring needs at least one slot");
  if (!m_Source) throw std::invalid_argument("a frame ring needs a source of frames");
  // Started last, because the thread may enter `ReadAll` at once and use the other members.
  m_Reader = std::make_unique<WorkerThread>(name, priority, [this] { ReadAll(); });
}

FrameRing::~FrameRing() {
  Cancel();
  m_Reader.reset();
}

void FrameRing::Cancel() {
  {
    std::lock_guard lock(m_Mutex);
    m_Stop = true;
  }
  m_Changed.notify_all();
}

void FrameRing::ReadAll() {
  for (std::size_t index = 0;; ++index) {
    const std::size_t slot = index % m_Frames.size();
    {
      std::unique_lock lock(m_Mutex);
      // With 4 slots, frame 6 goes into slot 2 and waits here until frame 2 is released.
      m_Changed.wait(lock, [&] { return m_Stop || m_Free[slot]; });
      if (m_Stop) return;
      m_Free[slot] = false;
    }
    bool got = false;
    std::exception_ptr error;
    try {
      // Read without the lock, so takers can go on meanwhile; the slot is already marked as taken.
      got = m_Source(m_Frames[slot]);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(m_Mutex);
      if (got) {
        ++m_Read;
      } else {
        m_Free[slot] = true;
        m_Error = error;
        m_Ended = true;
      }
    }
    m_Changed.notify_all();
    if (!got) return;
  }
}

const GifFrame* FrameRing::Acquire(std::size_t index) {
  std::unique_lock lock(m_Mutex);
  m_Changed.wait(lock, [&] { return m_Read > index || m_Ended || m_Stop; });
  if (m_Stop) return nullptr;
  if (index < m_Read) return &m_Frames[index % m_Frames.size()];
  // If frames 0 to 4 were read and the next read threw, `Acquire(5)` rethrows and `Acquire(6)`
  // returns null.
  if (m_Error && index == m_Read) std::rethrow_exception(m_Error);
  return nullptr;
}

void FrameRing::Release(std::size_t index) {
  {
    std::lock_guard lock(m_Mutex);
    m_Free[index % m_Frames.size()] = true;
  }
  m_Changed.notify_all();
}

std::size_t FrameRing::Read() const {
  std::lock_guard lock(m_Mutex);
  return m_Read;
}

}  // namespace gr
