/*
 * Records the first stop signal in a file-wide variable that received() reads. The constructor
 * saves the previous handlers and the destructor puts them back by the same index. That state is
 * shared by the whole process, hence the refusal of a second instance.
 */
#include "platform/process/StopSignals.h"

#include <signal.h>

#include <csignal>
#include <stdexcept>

namespace gr {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t g_received = 0;
bool g_installed = false;
struct sigaction g_previous[3];

void record_signal(int signal) {
  // SIGINT followed by SIGTERM still reads as SIGINT.
  if (g_received == 0) g_received = signal;
}

}  // namespace

StopSignals::StopSignals() {
  if (g_installed) throw std::logic_error("StopSignals: only one may be installed at a time");
  // Cleared before the handlers go in, so an earlier instance's signal is forgotten but one
  // arriving during installation is kept.
  g_received = 0;
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the next signal of that kind has its default effect again.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
  g_installed = true;
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  g_installed = false;
}

int StopSignals::received() const { return g_received; }

std::string StopSignals::name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
  }
}

}  // namespace gr
