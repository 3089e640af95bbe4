#pragma once
// Sub-commands of the CLI. Each takes the arguments after its name and returns an exit status;
// it throws UsageError for bad usage (exit 2) and any other exception for a failure (exit 1).
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Cli.h"

namespace gr::app {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int record_command(const std::vector<std::string>& args, CommandIo io);
int window_command(const std::vector<std::string>& args, CommandIo io);
int run_scene_command(const std::vector<std::string>& args, CommandIo io);
int encode_gif_command(const std::vector<std::string>& args, CommandIo io);

}  // namespace gr::app
