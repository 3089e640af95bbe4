#pragma once
// Sub-commands of the CLI. Each takes the arguments after its name and returns an exit status;
// it throws UsageError for bad usage (exit 2) and any other exception for a failure (exit 1).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Cli.h"

namespace gr::app {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The value of `--frames` at args[i + 1] (advancing i): a whole number, 0 or more.
std::int64_t parse_frame_count(const std::vector<std::string>& args, std::size_t& i);

int record_command(const std::vector<std::string>& args, CommandIo io);
// What `make` asks of a recording beyond record's options.
struct RecordingChoices {
  bool hold_repeated_frames = false;  // Record::hold_repeated_frames
};
int record_with(const std::vector<std::string>& args, CommandIo io, const RecordingChoices& choices);
int window_command(const std::vector<std::string>& args, CommandIo io);
int run_scene_command(const std::vector<std::string>& args, CommandIo io);
int convert_command(const std::vector<std::string>& args, CommandIo io);
int make_command(const std::vector<std::string>& args, CommandIo io);
int templates_command(const std::vector<std::string>& args, CommandIo io);
int encode_gif_command(const std::vector<std::string>& args, CommandIo io);

}  // namespace gr::app
