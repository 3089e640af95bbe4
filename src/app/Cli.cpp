/*
 * Maps the argument list to one command function and its exit status. A single table of commands
 * feeds both the dispatch in run_cli and the text of print_help, so an entry added there can be
 * run and is listed at once. Commands report trouble by throwing: run_cli turns a UsageError into
 * status 2 with a usage line, and other standard exceptions into 1 with the reason on io.err. An
 * empty list, or one that begins with a session option, goes to window_command with the app's own
 * scene put in front.
 */
#include "app/Cli.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <ostream>

#include "app/Commands.h"
#include "platform/process/TerminalText.h"

namespace gr::app {
namespace {

// One entry of the table. The strings are unowned pointers, so they must outlive the table, as
// string literals do; name is compared whole, so a shortened command is unknown.
struct Command {
  const char* name;
  // Printed after "glyphreel " on a usage error and after two spaces in the help. A second form
  // follows a line break with its own two spaces, as in make, so both line up in the help.
  const char* usage;
  const char* summary;
  std::function<int(const std::vector<std::string>&, CommandIo)> run;
};

// The app's own scene, which `glyphreel` without a command opens.
constexpr const char* kAppScene = "app/app.json";

// One line a command; each command lives in its own file (see Commands.h).
const std::vector<Command>& commands() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid. The
  // order here is the order in the help, and entries are filled by position: name, usage, summary,
  // run.
  static const std::vector<Command> table = {
      {"record",
       "record [SCENE] [--gif [--best]] [--square|--story|--landscape] [--storage DIR] [-o PATH] [--realtime] [--max-seconds S] [--input FILE] [--pick FILE]",
       "record a scene's animation to an MP4 (or a GIF) and print the file's path", record_command},
      {"make",
       "make TEXT... [--template NAME] [--font N|NAME] [--color C] [--background C] [--gif] [--square|--story] [--seconds S] [-o PATH] [--scene FILE] [--storage DIR] [--max-seconds S]\n"
       "  make --batch ROWS -o DIR [--jobs N] [--shard K/N] [--template NAME] [--font N|NAME] [--color C] [--background C] [--gif] [--square|--story] [--seconds S] [--max-seconds S]",
       "put lines of text into a template's slots and record it as record does (--scene: write the filled composition instead); prints the path. "
       "--batch: a clip for each row of a CSV or JSON-lines list into DIR, on every processor (docs/batch.md)",
       make_command},
      {"templates", "templates", "list the clip templates, each with its text slots", templates_command},
      {"convert", "convert VIDEO [--best] [--landscape | --square | --story] [--storage DIR] [-o PATH] [--realtime]",
       "turn a copy of a video into an animated GIF (800x450, or 800x800 square) and print its path",
       convert_command},
      {"run", "run SCENE [--frames N] [--snapshot PNG] [--storage DIR] [--realtime] [--input FILE] [--pick FILE] [--verbose]",
       "load a scene and run it headless", run_scene_command},
      {"window", "window [SCENE] [--storage DIR] [--frames N] [--input FILE] [--pick FILE] [--verbose] [--dummy-display]",
       "show a scene in a desktop window (wall clock; mouse and touch screen are the phone's touch screen, the keyboard types); "
       "without a display it fails, unless --dummy-display runs it on SDL's dummy driver, showing nothing (tests)",
       window_command},
      {"encode-gif",
       "encode-gif --size WxH [--fps F] [--repeat R] [--quality Q] [--threads N] [--best] INPUT OUTPUT",
       "raw RGBA frames (- reads stdin) into an animated GIF", encode_gif_command},
  };
  return table;
}

// The settings a user may set, one line each (their values are never printed).
const std::vector<std::pair<std::string, std::string>>& settings_help() {
  // Text for the help only: a key added here is listed but has no effect by itself, and a default
  // described here has to be kept in step with the code that applies it.
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"ad_unit_interstitial", "the ad network's interstitial unit id (default: the network's test unit)"},
      {"ad_unit_native", "the ad network's native-banner unit id (default: the network's test unit)"},
      {"ads_fill", "\"fill\" (default) or \"no_fill\": whether the house-ad SDK has an ad to give"},
      {"catalogue_url", "the address of the catalogue of the maker's apps (default: the address in the scene)"},
      {"imgur_api_host", "the image host's API address for GIF uploads (default https://api.imgur.com)"},
      {"imgur_client_id", "the image host's client id, sent in each upload's Authorization header; no default"},
      {"installed_packages", "comma-separated package ids the package manager reports as installed"},
      {"library_base_url",
       "the library server's base address (http, https or file); default: the archive in assets/library"},
      {"library_sha256", "the library archive's expected SHA-256 (hex); default: the shipped archive's digest"},
      {"net_trace", "\"1\": web transfers write their own trace to the log (credentials hidden)"},
      {"opener", "the program that opens files for view intents and the settings page (default xdg-open; \"\": none)"},
      {"storage", "the shared-storage root (as --storage)"},
      {"streaming_assets", "the streaming-assets folder holding the font bundle (default: the build's own)"},
      {"update_url", "the address of the maker's update service (default: the address in the scene)"},
  };
  return table;
}

void print_help(std::ostream& out) {
  out << "glyphreel " << GLYPHREEL_VERSION << " - animated-text clips\n\n"
      << "usage: glyphreel COMMAND [options]\n"
      << "       glyphreel [--storage DIR]      opens the app in a window\n"
      << "       glyphreel --help | --version\n\ncommands:\n";
  for (const auto& c : commands()) out << "  " << c.usage << "\n      " << c.summary << "\n";
  out << "\nsettings (a JSON object in $XDG_CONFIG_HOME/glyphreel/settings.json, or GLYPHREEL_<KEY>):\n";
  for (const auto& [key, meaning] : settings_help()) out << "  " << key << "\n      " << meaning << "\n";
}

}  // namespace

// Tries the cases in order: app window, help, version, then the table. Exceptions not derived from
// std::exception pass through to the caller.
int run_cli(const std::vector<std::string>& args, CommandIo io) {
  // No command (only session options, if any): the app itself, in a window.
  if (args.empty() || (args[0].rfind("--", 0) == 0 && args[0] != "--help" && args[0] != "--version")) {
    std::vector<std::string> app_args{kAppScene};
    app_args.insert(app_args.end(), args.begin(), args.end());
    try {
      return window_command(app_args, io);
    } catch (const UsageError& e) {
      // UsageError derives from std::runtime_error, so its handler has to stand before the one for
      // std::exception; the other way round, bad usage would end with status 1 and no usage line.
      io.err << "glyphreel: " << terminal_text(e.what()) << "\nusage: glyphreel [--storage DIR] [--input FILE] [--pick FILE]"
             << " (see glyphreel --help)\n";
      return kExitUsage;
    } catch (const std::exception& e) {
      io.err << "glyphreel: " << terminal_text(e.what()) << "\n";
      return kExitFailure;
    }
  }
  // args[0] exists from here on, since an empty list returned above. -h comes this far because the
  // test above looks for two dashes.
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
  // Reached only when no entry matched, as a match either returns a status or lets an exception
  // through.
  io.err << "glyphreel: unknown command '" << terminal_text(first) << "' (see glyphreel --help)\n";
  return kExitUsage;
}

}  // namespace gr::app
