#pragma once
// Where frame time comes from. The engine asks its clock once per frame for the unscaled length of
// the frame that just ended.
//
// FixedStepClock: every frame lasts exactly `step` seconds (default 1/30): deterministic and as
// fast as the CPU allows, for headless runs, tests and the CLI.
// WallClock: frames last as long as they really took (capped at `max_delta`, so a stall does not
// make animations jump), for the window front end and real-time recording.
#include <chrono>
#include <memory>

namespace gr {

class Clock {
 public:
  virtual ~Clock() = default;
  // Unscaled seconds since the previous call (the first call: since construction).
  virtual double next_delta() = 0;
  virtual bool is_realtime() const = 0;
};

class FixedStepClock final : public Clock {
 public:
  explicit FixedStepClock(double step = 1.0 / 30.0) : step_(step) {}
  double next_delta() override { return step_; }
  bool is_realtime() const override { return false; }
  double step() const { return step_; }
  // Takes effect from the next frame on.
  void set_step(double step) { step_ = step; }

 private:
  double step_;
};

class WallClock final : public Clock {
 public:
  explicit WallClock(double max_delta = 1.0 / 3.0)
      : max_delta_(max_delta), last_(std::chrono::steady_clock::now()) {}
  double next_delta() override {
    const auto now = std::chrono::steady_clock::now();
    double d = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return d > max_delta_ ? max_delta_ : d;
  }
  bool is_realtime() const override { return true; }

 private:
  double max_delta_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace gr
