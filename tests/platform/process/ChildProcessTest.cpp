#include "platform/process/ChildProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "support/TempFolder.h"

namespace gr {
namespace {

using gr::testing::read_file;
using gr::testing::TempFolder;

ChildStart run(const TempFolder& t, std::string program, std::vector<std::string> args) {
  return {std::move(program), std::move(args), (t / "out").string(), (t / "err").string()};
}

// No shell is between: what would be quoting, expansion or a second command arrives as it is.
TEST(ChildProcess, ArgumentsArriveAsGivenAndOutputGoesToItsFile) {
  const TempFolder t;
  ChildProcess child = ChildProcess::start(run(t, "/bin/echo", {"a b", "$(touch x); rm -rf y", "*", "'q'"})).value();
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(read_file(t / "out"), "a b $(touch x); rm -rf y * 'q'\n");
  EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(ChildProcess, StatusIsTheExitCodeOr128PlusTheSignal) {
  const TempFolder t;
  EXPECT_EQ(ChildProcess::start(run(t, "/bin/false", {})).value().wait(), 1);
  ChildProcess sleeper = ChildProcess::start(run(t, "/bin/sleep", {"30"})).value();
  EXPECT_FALSE(sleeper.poll());
  sleeper.signal(SIGTERM);
  EXPECT_EQ(sleeper.wait(), 128 + SIGTERM);
  EXPECT_EQ(sleeper.poll(), 128 + SIGTERM);
}

TEST(ChildProcess, AProgramThatCannotStartIsAnErrorNamingIt) {
  const TempFolder t;
  const Result<ChildProcess> child = ChildProcess::start(run(t, (t / "no-such-program").string(), {}));
  ASSERT_FALSE(child.ok()) << "started";
  EXPECT_NE(child.error().find("no-such-program"), std::string::npos) << child.error();
}

// A child left running when its owner goes is ended and reaped, not left behind.
TEST(ChildProcess, DestroyingEndsARunningChild) {
  const TempFolder t;
  pid_t pid = 0;
  {
    ChildProcess sleeper = ChildProcess::start(run(t, "/bin/sleep", {"30"})).value();
    pid = sleeper.id();
  }
  EXPECT_NE(::kill(pid, 0), 0);  // gone, not even a zombie
}

// A child leading a group of its own is out of reach of a kill of this process's group.
TEST(ChildProcess, AChildMayLeadAProcessGroupOfItsOwn) {
  const TempFolder t;
  ChildStart how = run(t, "/bin/sleep", {"30"});
  how.own_process_group = true;
  ChildProcess leader = ChildProcess::start(how).value();
  EXPECT_EQ(::getpgid(leader.id()), leader.id());
  ChildProcess member = ChildProcess::start(run(t, "/bin/sleep", {"30"})).value();
  EXPECT_EQ(::getpgid(member.id()), ::getpgrp());
}

}  // namespace
}  // namespace gr
