#pragma once
// Starts the desktop's opener (xdg-open) on one file or address: the program is run directly with
// an argument vector (posix_spawn), never through a shell, so no character of the argument can
// change what runs. The opener is not waited for; finished children are reaped on later launches
// and when the opener goes.
//
// An argument that starts with '-' is refused: the opener would read it as an option.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {

class DesktopOpener {
 public:
  // `program`: a path or a name looked up in PATH; unset: "xdg-open"; empty: no opener at all.
  explicit DesktopOpener(std::optional<std::string> program = std::nullopt);
  ~DesktopOpener();
  DesktopOpener(const DesktopOpener&) = delete;
  DesktopOpener& operator=(const DesktopOpener&) = delete;

  // The program's full path, or nothing when there is no opener.
  std::optional<std::string> resolve() const;
  // Starts the opener on `argument`; an error names what is missing or refused.
  Result<void> open(const std::string& argument);

  // The argument vectors of every opener started (for journals and tests).
  const std::vector<std::vector<std::string>>& launched() const { return launched_; }

  // `name` found in the folders of PATH as an executable file.
  static std::optional<std::string> find_on_path(const std::string& name);

 private:
  void reap();
  std::optional<std::string> program_;
  std::vector<int> children_;
  std::vector<std::vector<std::string>> launched_;
};

}  // namespace gr
