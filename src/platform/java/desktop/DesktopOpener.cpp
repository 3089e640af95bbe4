/*
 * Finds the opener program, starts it on one argument and keeps track of the child processes. An
 * open() call first collects finished children, then checks the argument, resolves the program and
 * spawns it. Success means only that the program started, as its exit status is not looked at.
 */
#include "platform/java/desktop/DesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace gr {

DesktopOpener::DesktopOpener(std::optional<std::string> program) : program_(std::move(program)) {}

DesktopOpener::~DesktopOpener() { reap(); }

std::optional<std::string> DesktopOpener::find_on_path(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // A name with a slash is taken as a path and checked as it stands, without searching PATH.
  if (name.find('/') != std::string::npos)
    return ::access(name.c_str(), X_OK) == 0 ? std::optional<std::string>(name) : std::nullopt;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // The bound is inclusive so that the step past the last folder ends the loop. For "/a:/b" (size
  // 5) the folders start at 0 and 3, then start becomes 6. With "/a:" start reaches 3, the size,
  // which gives an empty folder that is skipped.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> DesktopOpener::resolve() const {
  if (program_ && program_->empty()) return std::nullopt;
  return find_on_path(program_.value_or("xdg-open"));
}

void DesktopOpener::reap() {
  std::vector<int> running;
  for (int pid : children_) {
    int status = 0;
    // With WNOHANG, 0 means the child is still running, so only those pids are kept. Finished
    // children are collected here and would otherwise remain as zombies.
    if (::waitpid(pid, &status, WNOHANG) == 0) running.push_back(pid);
  }
  children_ = std::move(running);
}

Result<void> DesktopOpener::open(const std::string& argument) {
  reap();
  if (argument.empty()) return Result<void>::failure("there is nothing to open (an empty path)");
  if (argument[0] == '-') return Result<void>::failure("refused to open '" + argument + "': it would read as an option");
  const std::optional<std::string> program = resolve();
  if (!program)
    return Result<void>::failure("no desktop opener is installed (" + program_.value_or("xdg-open") + " not found)");
  std::vector<std::string> args = {*program, argument};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must be complete before this loop and stay
  // unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, program->c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns the error number itself rather than setting errno.
  if (failed != 0) return Result<void>::failure("cannot start " + *program + ": " + std::strerror(failed));
  children_.push_back(pid);
  launched_.push_back({*program, argument});
  return {};
}

}  // namespace gr
