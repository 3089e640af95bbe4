/*
 * Starts a program with posix_spawn and follows it to its end with waitpid. start() prepares
 * arguments, environment and redirections, then hands the new process id to a ChildProcess. poll()
 * and wait() keep the exit status once they learn it, and signal() and stop() ask poll() first, so
 * an id already reaped is not signalled. end_with_parent_if_asked() works on the other side, in
 * the child, from the variable start() put into its environment.
 */
#include "platform/process/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace gr {
namespace {

// Names the parent that wants SIGTERM sent to the child when it ends (its process id).
constexpr const char* kParentVariable = "GLYPHREEL_PARENT_PID";

// An exit code of 3 stays 3; an end by SIGKILL (9) becomes 137.
int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

Result<ChildProcess> ChildProcess::start(const ChildStart& how) {
  std::vector<std::string> strings;
  strings.push_back(how.program);
  strings.insert(strings.end(), how.args.begin(), how.args.end());
  std::vector<char*> argv;
  // Pointers are taken only once `strings` is complete, since its growth would move the strings
  // they point into.
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // This process's environment, with the parent variable set or taken out, and the caller's
  // variables in place of any of the same name.
  std::vector<std::string> variables;
  const std::string prefix = std::string(kParentVariable) + "=";
  // Keeps the "=": "PATH=/bin" gives "PATH=", which does not match "PATHEXT=x".
  const auto name_of = [](const std::string& v) { return v.substr(0, v.find('=') + 1); };
  const auto replaced = [&](const char* v) {
    if (std::strncmp(v, prefix.c_str(), prefix.size()) == 0) return true;
    for (const std::string& mine : how.environment)
      if (std::strncmp(v, name_of(mine).c_str(), name_of(mine).size()) == 0) return true;
    return false;
  };
  for (char** e = environ; e && *e; ++e)
    if (!replaced(*e)) variables.emplace_back(*e);
  variables.insert(variables.end(), how.environment.begin(), how.environment.end());
  // An inherited value was dropped above even when this is off; otherwise the child would compare
  // its parent with an older process's id and end itself.
  if (how.end_with_parent) variables.push_back(prefix + std::to_string(::getpid()));
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  FileActions files;
  posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, how.output_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files.actions, STDERR_FILENO, how.error_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The child starts with the default signal handlers, whatever this process catches or ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A blocked signal stays blocked across exec, so without the empty mask a child could inherit a
  // blocked SIGTERM and not react to stop().
  posix_spawnattr_setsigmask(&attributes, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (how.own_process_group) {
    // Group 0 means a new group whose id is the child's own process id.
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attributes, flags);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, how.program.c_str(), &files.actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (failed != 0) return Error{"cannot start " + how.program + ": " + std::strerror(failed)};
  return ChildProcess(pid);
}

// The source is left with id -1, which makes its stop() do nothing, so the child has one owner.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(std::exchange(other.status_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child owned so far is ended and reaped before its id is overwritten, so an assignment
    // can block for seconds.
    stop();
    pid_ = std::exchange(other.pid_, -1);
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

ChildProcess::~ChildProcess() { stop(); }

std::optional<int> ChildProcess::poll() {
  // After the child is reaped the system may give its id to another process, so a known status is
  // returned without asking again. A moved-from object gives nothing.
  if (status_ || pid_ < 0) return status_;
  int wait_status = 0;
  pid_t got = 0;
  do got = ::waitpid(pid_, &wait_status, WNOHANG);
  while (got < 0 && errno == EINTR);
  // With WNOHANG waitpid returns 0 while the child runs; neither branch is taken and the status
  // stays empty.
  if (got == pid_) status_ = status_of(wait_status);
  else if (got < 0) status_ = 1;  // not ours to wait for any more (reaped elsewhere)
  return status_;
}

int ChildProcess::wait() {
  if (status_ || pid_ < 0) return status_.value_or(1);
  int wait_status = 0;
  pid_t got = 0;
  do got = ::waitpid(pid_, &wait_status, 0);
  while (got < 0 && errno == EINTR);
  status_ = got == pid_ ? status_of(wait_status) : 1;
  return *status_;
}

void ChildProcess::signal(int signal) {
  // A child that ends just after poll() remains a zombie and keeps its id until it is waited for,
  // so the signal cannot reach a stranger.
  if (pid_ > 0 && !poll()) ::kill(pid_, signal);
}

void ChildProcess::stop() {
  if (pid_ < 0 || poll()) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!poll() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!poll()) {
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so this wait is for the reaping.
    wait();
  }
}

void ChildProcess::end_with_parent_if_asked() {
  const char* parent = std::getenv(kParentVariable);
  if (!parent || !*parent) return;
  char* end = nullptr;
  const long pid = std::strtol(parent, &end, 10);
  // The whole text must be a number: "12x" stops at the x and is ignored.
  if (*end != '\0' || pid <= 1) return;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The parent may have ended before the request was made.
  if (::getppid() != static_cast<pid_t>(pid)) ::raise(SIGTERM);
  // The children this process starts are not the parent's.
  ::unsetenv(kParentVariable);
}

}  // namespace gr
