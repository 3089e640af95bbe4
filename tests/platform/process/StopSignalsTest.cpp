/*
 * Each signal is raised in a forked child, because the second raise has to kill a process; the
 * parent judges it by the wait status. The other test compares the SIGTERM handler before and
 * after a StopSignals lives and dies in this process.
 */
#include "platform/process/StopSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gr {
namespace {

TEST(StopSignals, EachSignalIsRecordedOnceAndTheNextOneHasItsDefaultEffect) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(StopSignals::name(signal));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit or the signal, never by returning into the test runner.
    if (child == 0) {
      StopSignals signals;
      if (signals.received() != 0) ::_exit(2);
      ::raise(signal);
      if (signals.received() != signal) ::_exit(3);
      ::raise(signal);  // not caught any more: ends the process
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(StopSignals::exit_status(signal), 128 + signal);
  }
  EXPECT_EQ(StopSignals::name(SIGINT), "SIGINT");
}

TEST(StopSignals, ThePreviousHandlersComeBack) {
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  { StopSignals signals; }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace gr
