/*
 * Runs a file chooser as a child process and reads its choice through a pipe. start() claims the
 * single slot, spawns the program with its standard output on the pipe, and leaves a worker task
 * to read to the end, reap the child and answer. The mutex guards the busy flag and the process
 * id, which the starting thread, the worker and the destructor share.
 */
#include "platform/window/ChooserProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/engine/Log.h"

extern char** environ;

namespace gr {

ChooserProcess::~ChooserProcess() {
  {
    std::lock_guard lock(mutex_);
    if (child_ > 0) ::kill(child_, SIGTERM);
  }
  // The signal has to come first: the task sits in read() until the chooser closes its output.
  worker_.reset();  // waits for the chooser's task, which answers nothing once the program ends
}

bool ChooserProcess::open() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

void ChooserProcess::start(std::vector<std::string> command, Answer answer) {
  {
    std::lock_guard lock(mutex_);
    if (busy_) {
      Log::warning("a file chooser is already open; the new request gets no file");
      answer(std::nullopt);
      return;
    }
    busy_ = true;
  }
  int out[2];
  if (::pipe(out) != 0) {
    Log::warning(std::string("cannot open the file chooser: ") + std::strerror(errno));
    std::lock_guard lock(mutex_);
    busy_ = false;
    answer(std::nullopt);
    return;
  }
  // The pointers borrow the strings of `command`, which outlives the spawn call. The list must end
  // in null, and `command` needs at least the program's name.
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The child writes into the pipe as its standard output. The parent closes its own write end
  // after spawning, or read() would never see the end of the output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    Log::warning("cannot open the file chooser (" + command[0] + "): " + std::strerror(spawned) +
                 "; scripts/setup installs zenity");
    std::lock_guard lock(mutex_);
    busy_ = false;
    answer(std::nullopt);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    child_ = pid;
  }
  const int output = out[0];
  if (!worker_) worker_ = std::make_unique<TaskWorker>("file-chooser", ThreadPriority::Normal, 1);
  worker_->send([this, pid, output, answer] {
    std::string chosen;
    char buf[4096];
    for (ssize_t n; (n = ::read(output, buf, sizeof buf)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      chosen.append(buf, static_cast<std::size_t>(n));
    }
    ::close(output);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
      // Cleared before the answer is called, so open() is already false by then.
      std::lock_guard lock(mutex_);
      child_ = -1;
      busy_ = false;
    }
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    // A chooser ended by SIGTERM has not exited normally, so it counts as nothing chosen even if
    // it printed a path.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !chosen.empty())
      answer(std::move(chosen));
    else
      answer(std::nullopt);
  });
}

}  // namespace gr
