#pragma once
// Runs the glyphreel command line in-process for a test and keeps what it printed.
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"

namespace gr::testing {

struct CliRun {
  int status;
  std::string out, err;
};

inline CliRun cli(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = app::run_cli(args, {out, err});
  return {status, out.str(), err.str()};
}

// The last line of a command's output (where the commands print the file they wrote).
inline std::string last_line(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const auto nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

}  // namespace gr::testing
