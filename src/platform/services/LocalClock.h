#pragma once
// The phone's local wall-clock time, broken down (24-hour), for file names. A clock is either the
// system's (local time zone, from the C library) or fixed at one time, for tests.
namespace gr {

struct LocalDateTime {
  int year = 1970;   // e.g. 2024
  int month = 1;     // 1..12
  int day = 1;       // 1..31
  int hour = 0;      // 0..23
  int minute = 0;    // 0..59
  int second = 0;    // 0..60 (a leap second)
};

class LocalClock {
 public:
  // The system clock in the local time zone.
  LocalClock() = default;
  static LocalClock fixed(const LocalDateTime& time);

  LocalDateTime now() const;

 private:
  bool fixed_ = false;
  LocalDateTime time_{};
};

}  // namespace gr
