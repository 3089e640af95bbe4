#pragma once
// Where a recording's frame time stamps come from: seconds since the clock was created.
//
// Two kinds: `EngineRecordingClock` reads a time function it is given (the engine's unscaled
// time, so a headless recording gets exact, evenly spaced stamps and runs as fast as the CPU
// allows) and `WallRecordingClock` reads the steady wall clock (real-time recording).
//
// Danger: a recording clock is read on the main thread by whoever hands frames to a recorder; the
// implementations are not meant to be shared across threads.
namespace gr {

class RecordingClock {
 public:
  virtual ~RecordingClock() = default;
  // Seconds since this clock was created (0 at creation, never negative for the built-in kinds).
  virtual double seconds() const = 0;
};

}  // namespace gr
