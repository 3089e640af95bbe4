#pragma once
// The `glyphreel` command line: a table of sub-commands, each a function of its arguments.
// Exit status: 0 success, 1 failure (reason on stderr), 2 bad usage.
#include <iosfwd>
#include <string>
#include <vector>

namespace gr::app {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct CommandIo {
  std::ostream& out;
  std::ostream& err;
};

// Runs the CLI with argv[1..] as `args`.
int run_cli(const std::vector<std::string>& args, CommandIo io);

}  // namespace gr::app
