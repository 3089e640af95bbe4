#include "platform/services/LocalClock.h"

#include <ctime>

namespace gr {

LocalClock LocalClock::fixed(const LocalDateTime& time) {
  LocalClock clock;
  clock.fixed_ = true;
  clock.time_ = time;
  return clock;
}

LocalDateTime LocalClock::now() const {
  if (fixed_) return time_;
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  // localtime_r: the thread-safe form (localtime shares one buffer between threads).
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace gr
