#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP caught while a long command runs, so that it can end cleanly
// (its temporary files removed, nothing half-written left) instead of dying where it stands.
//
// While a StopSignals lives, each of the three signals only records itself; the command polls
// `received()` between frames and winds down. A second signal of the same kind is not caught: it
// ends the process as usual, so a run that hangs while it winds down can still be stopped.
// The destructor puts the previous handlers back. One StopSignals at a time, from the main thread.
#include <string>

namespace gr {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal caught (SIGINT, SIGTERM or SIGHUP), 0 while none was.
  int received() const;

  // "SIGINT", "SIGTERM", "SIGHUP" (or "signal N").
  static std::string name(int signal);
  // The shell's status for a run ended by `signal`: 128 + its number (130, 143, 129).
  static int exit_status(int signal) { return 128 + signal; }
};

}  // namespace gr
