#pragma once
// A stand-in for the desktop's opener: a small script that writes the arguments it was started
// with, one a line, to "opened.txt" beside it. The opener is not waited for, so tests poll
// `wait_opened`.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/TempFolder.h"

namespace gr::testing {

class FakeOpener {
 public:
  explicit FakeOpener(const std::filesystem::path& folder) : script_(folder / "fake-opener"), log_(folder / "opened.txt") {
    write_file(script_, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + log_.string() + ".part\"\nmv \"" + log_.string() +
                            ".part\" \"" + log_.string() + "\"\n");
    ::chmod(script_.c_str(), 0755);
  }
  std::string program() const { return script_.string(); }
  // What the opener was given ("" after the time limit).
  std::string wait_opened(std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(log_) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return read_file(log_);
  }

 private:
  std::filesystem::path script_;
  std::filesystem::path log_;
};

}  // namespace gr::testing
