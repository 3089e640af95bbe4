#pragma once
// A desktop file chooser (zenity, kdialog) run as a process of its own while frames go on: the
// program is started directly with an argument vector (posix_spawnp, looked up in PATH), never
// through a shell, so no character of a title or filter can change what runs. What the program
// prints on its standard output, less the trailing line break, is the chosen path; a non-zero exit
// status or an empty output is "nothing chosen".
//
// One chooser at a time: it waits for the program on a TaskWorker of its own (no owner: the
// answer is not posted) and calls `answer` once, ON THAT THREAD, with the path or nothing; the
// caller hands it to the main thread. Destroying the ChooserProcess ends a chooser still open
// (SIGTERM to the process it started) and waits for its task, so the answer (nothing) has been
// given by then.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/TaskWorker.h"

namespace gr {

class ChooserProcess {
 public:
  using Answer = std::function<void(std::optional<std::string> path)>;

  ChooserProcess() = default;
  ~ChooserProcess();
  ChooserProcess(const ChooserProcess&) = delete;
  ChooserProcess& operator=(const ChooserProcess&) = delete;

  // True while a chooser started here has not answered yet.
  bool open() const;
  // Starts `command` (argv[0] looked up in PATH). When a chooser is still open, or the program
  // cannot be started, `answer` gets nothing (at once, on this thread) and a warning names why.
  void start(std::vector<std::string> command, Answer answer);

 private:
  mutable std::mutex mutex_;
  int child_ = -1;     // the chooser's process while it runs
  bool busy_ = false;  // from start until the answer is given
  std::unique_ptr<TaskWorker> worker_;  // made with the first chooser
};

}  // namespace gr
