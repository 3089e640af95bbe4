#pragma once
// A program run as a process of its own: started directly with an argument vector (posix_spawn of
// a path, never a shell and never a PATH lookup), so no character of an argument can change what
// runs. Its standard input is /dev/null, its standard output and error go to files the caller
// names, and it stays in this process's process group (a terminal's Ctrl-C, or a kill of the
// group, reaches it too) unless it is asked to lead a group of its own.
//
//   ChildProcess child = GR_TRY(ChildProcess::start({program, {"make", "--", line}, out_file, err_file}));
//   while (!child.poll()) wait_a_little();   // or child.wait()
//
// A child asked to (`end_with_parent`) gets SIGTERM from the system when this process ends, even
// by SIGKILL, so it never works on for nobody: the child's main calls `end_with_parent_if_asked`
// first thing.
//
// Dangers: one ChildProcess owns one process id; destroying it while the child runs sends SIGTERM,
// waits up to 5 s for it, then SIGKILL, and reaps it (no zombie is left). Only the thread that
// started the children should start more: the parent-death signal follows the starting thread.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {

struct ChildStart {
  std::string program;             // a path to an executable file
  std::vector<std::string> args;   // argv[1..]; argv[0] is `program`
  std::string output_file;         // standard output, created or truncated
  std::string error_file;          // standard error, created or truncated
  bool end_with_parent = false;    // SIGTERM to the child when this process ends
  bool own_process_group = false;  // the child leads a new process group (its id is the child's)
  std::vector<std::string> environment;  // "NAME=value": set in the child besides this process's
};

class ChildProcess {
 public:
  // Fails naming the program and the reason when it cannot be started.
  static Result<ChildProcess> start(const ChildStart& how);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ~ChildProcess();

  pid_t id() const { return pid_; }
  // The exit status once the child has ended (its exit code, or 128 + the signal that ended it);
  // nothing while it runs. Never blocks.
  std::optional<int> poll();
  // Blocks until the child ends; its exit status as poll gives it.
  int wait();
  // Sends `signal` to a child that still runs.
  void signal(int signal);

  // For the child's main: when its parent asked for it, have the system send this process SIGTERM
  // once that parent ends (and now, when it is gone already).
  static void end_with_parent_if_asked();

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  void stop();
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace gr
