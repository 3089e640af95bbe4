#include "app/Cli.h"

#include <functional>
#include <ostream>

#include "app/Commands.h"
#include "platform/engine/TerminalText.h"

namespace gr::app {
namespace {

struct Command {
  const char* name;
  const char* usage;
  const char* summary;
  std::function<int(const std::vector<std::string>&, CommandIo)> run;
};

// One line a command; each command lives in its own file (see Commands.h).
const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"record",
       "record [SCENE] [--gif] [--square] [--storage DIR] [-o PATH] [--realtime] [--max-seconds S]",
       "record a scene's animation to an MP4 (or a GIF) and print the file's path", record_command},
      {"run", "run SCENE [--frames N] [--snapshot PNG] [--storage DIR] [--realtime] [--verbose]",
       "load a scene and run it headless", run_scene_command},
      {"window", "window [SCENE] [--storage DIR] [--frames N] [--verbose]",
       "show a scene in a desktop window (wall clock; the mouse is the touch screen)", window_command},
      {"encode-gif",
       "encode-gif --size WxH [--fps F] [--repeat R] [--quality Q] [--threads N] INPUT OUTPUT",
       "raw RGBA frames (- reads stdin) into an animated GIF", encode_gif_command},
  };
  return table;
}

void print_help(std::ostream& out) {
  out << "glyphreel " << GLYPHREEL_VERSION << " - animated-text clips\n\n"
      << "usage: glyphreel COMMAND [options]\n"
      << "       glyphreel --help | --version\n\ncommands:\n";
  for (const auto& c : commands()) out << "  " << c.usage << "\n      " << c.summary << "\n";
}

}  // namespace

int run_cli(const std::vector<std::string>& args, CommandIo io) {
  if (args.empty()) {
    print_help(io.err);
    return kExitUsage;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    print_help(io.out);
    return kExitOk;
  }
  if (first == "--version") {
    io.out << "glyphreel " << GLYPHREEL_VERSION << "\n";
    return kExitOk;
  }
  for (const auto& c : commands()) {
    if (first == c.name) {
      std::vector<std::string> rest(args.begin() + 1, args.end());
      try {
        return c.run(rest, io);
      } catch (const UsageError& e) {
        io.err << "glyphreel " << c.name << ": " << terminal_text(e.what()) << "\nusage: glyphreel " << c.usage
               << "\n";
        return kExitUsage;
      } catch (const std::exception& e) {
        io.err << "glyphreel " << c.name << ": " << terminal_text(e.what()) << "\n";
        return kExitFailure;
      }
    }
  }
  io.err << "glyphreel: unknown command '" << terminal_text(first) << "' (see glyphreel --help)\n";
  return kExitUsage;
}

}  // namespace gr::app
