#pragma once
// Items read on a thread of their own while earlier ones are used: a reading thread (a
// WorkerThread) fills a small ring of items that are reused (made once, so reading costs no fresh
// memory after the first round), and the users take them by number, in any order within the ring,
// giving each back once they are done with it. However long the input, at most `slots` items are
// in memory. The GIF worker reads its frames this way (FrameRing).
//
// Item i lives in slot i % slots; the reader fills item i only after item i - slots has been
// released. Any slot count of 1 or more is free of deadlock as long as items are acquired in order
// of their numbers (several takers may wait at once); more slots let more takers work at the same
// time.
//
// The source reads one item into the item it is given (keeping its storage) and returns false at
// the end of the input; an exception from it is the input's failure: `acquire` of the item that
// failed rethrows it, and later items count as past the end. Sources run on the reading thread.
//
// Dangers: a pointer from `acquire` is valid until that item is released. The destructor cancels
// the reading (the reader stops after the item it is reading) and joins the reader.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/WorkerThread.h"

namespace gr {

template <class T>
class ReadAheadRing {
 public:
  using Source = std::function<bool(T& item)>;

  ReadAheadRing(Source source, std::size_t slots, ThreadPriority priority, const std::string& name)
      : source_(std::move(source)), items_(slots), free_(slots, true) {
    if (slots == 0) throw std::invalid_argument("a read-ahead ring needs at least one slot");
    if (!source_) throw std::invalid_argument("a read-ahead ring needs a source");
    reader_ = std::make_unique<WorkerThread>(name, priority, [this] { read_all(); });
  }
  ~ReadAheadRing() {
    cancel();
    reader_.reset();
  }
  ReadAheadRing(const ReadAheadRing&) = delete;
  ReadAheadRing& operator=(const ReadAheadRing&) = delete;

  // Waits until item `index` has been read; null when the input ended before it. Rethrows the
  // source's exception for the item whose read failed.
  const T* acquire(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return read_ > index || ended_ || stop_; });
    if (stop_) return nullptr;
    if (index < read_) return &items_[index % items_.size()];
    if (error_ && index == read_) std::rethrow_exception(error_);
    return nullptr;
  }
  // Gives the item's slot back to the reader.
  void release(std::size_t index) {
    {
      std::lock_guard lock(mutex_);
      free_[index % items_.size()] = true;
    }
    changed_.notify_all();
  }
  // Ends the reading early: waiting and later `acquire` calls return null at once.
  void cancel() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
  }

  // Items read so far.
  std::size_t items_read() const {
    std::lock_guard lock(mutex_);
    return read_;
  }

 private:
  void read_all() {
    for (std::size_t index = 0;; ++index) {
      const std::size_t slot = index % items_.size();
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || free_[slot]; });
        if (stop_) return;
        free_[slot] = false;
      }
      bool got = false;
      std::exception_ptr error;
      try {
        got = source_(items_[slot]);
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        if (got) {
          ++read_;
        } else {
          free_[slot] = true;
          error_ = error;
          ended_ = true;
        }
      }
      changed_.notify_all();
      if (!got) return;
    }
  }

  Source source_;
  std::vector<T> items_;
  std::vector<bool> free_;  // per slot: the reader may fill it
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t read_ = 0;
  bool ended_ = false;
  bool stop_ = false;
  std::exception_ptr error_;  // the failure of item read_
  std::unique_ptr<WorkerThread> reader_;
};

}  // namespace gr
