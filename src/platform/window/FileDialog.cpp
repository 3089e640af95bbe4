#include "platform/window/FileDialog.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/engine/Log.h"

extern char** environ;

namespace gr {

FileDialog::FileDialog(ActivityStandIn& activity) : activity_(activity) {
  activity_.set_result_chooser([this](std::shared_ptr<IntentStandIn> intent, std::function<void(ActivityResult)> answer) {
    open(std::move(intent), std::move(answer));
  });
}

FileDialog::~FileDialog() {
  activity_.set_result_chooser(nullptr);
  {
    std::lock_guard lock(mutex_);
    if (child_ > 0) ::kill(child_, SIGTERM);
  }
  thread_.reset();  // joins
}

std::vector<std::string> FileDialog::command_for(const std::string& mime_type) {
  std::vector<std::string> argv = {"zenity", "--file-selection", "--title=Choose a file"};
  if (mime_type == "application/*")
    argv = {"zenity", "--file-selection", "--title=Choose a font file",
            "--file-filter=Fonts | *.ttf *.otf *.ttc *.TTF *.OTF", "--file-filter=All files | *"};
  return argv;
}

void FileDialog::open(std::shared_ptr<IntentStandIn> intent, std::function<void(ActivityResult)> answer) {
  if (intent->action() != IntentStandIn::kActionGetContent) {
    answer(ActivityResult{});
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (child_ > 0) {
      Log::warning("a file dialog is already open; the new request is cancelled");
      answer(ActivityResult{});
      return;
    }
  }
  thread_.reset();  // the previous dialog's thread has ended
  const std::vector<std::string> command = command_for(intent->type());
  thread_ = std::make_unique<WorkerThread>("file-dialog", ThreadPriority::Normal, [this, command, answer] {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) {
      Log::error(std::string("cannot open the file dialog: ") + std::strerror(errno));
      answer(ActivityResult{});
      return;
    }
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
      Log::error(std::string("cannot open the file dialog (zenity): ") + std::strerror(spawned) +
                 "; scripts/setup installs it");
      answer(ActivityResult{});
      return;
    }
    {
      std::lock_guard lock(mutex_);
      child_ = pid;
    }
    std::string chosen;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      chosen.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
      std::lock_guard lock(mutex_);
      child_ = -1;
    }
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !chosen.empty())
      answer(ActivityResult{ActivityResult::kOk, "file://" + chosen});
    else
      answer(ActivityResult{});
  });
}

}  // namespace gr
