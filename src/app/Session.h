#pragma once
// One run of the app on the command line: the engine with its clock, every platform service
// installed, every type registered, and the scenes it loads. Commands build one Session each.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {
class Clock;
class Engine;
class InputScript;
}

namespace gr::app {

struct SessionOptions {
  bool realtime = false;            // wall clock instead of the fixed 1/30 s step
  std::filesystem::path storage;    // shared-storage root; empty: the default
  bool verbose = false;             // info lines of the log on stderr
  std::filesystem::path input;      // scripted pointer and text events to replay; empty: none
  std::filesystem::path pick;       // the file the gallery picker returns; empty: the user cancels
};

// Consumes a session option at args[i] (advancing i past its value); false when args[i] is not one.
bool parse_session_option(const std::vector<std::string>& args, std::size_t& i, SessionOptions& options);

class Session {
 public:
  // Reads the scripted input (--input), registers every type and installs the engine with every
  // platform service. The error names what is wrong: the input script, the settings file or a
  // setting, the storage folder, the stored settings.
  static Result<std::unique_ptr<Session>> start(const SessionOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Engine& engine() { return *engine_; }
  const SessionOptions& options() const { return options_; }

  // Loads a scene file (a path, or a name under the shipped scenes/ folder): its scene's index, or
  // the loader's refusal naming the file. The scripted input (--input) starts to play with the
  // first scene loaded.
  Result<int> load_scene(const std::string& scene);
  // Writes the screen as a PNG (temporary name, then renamed into place).
  Result<void> save_snapshot(const std::filesystem::path& png);
  // Whether work runs off the main thread (a background job, a web transfer, a GIF being
  // encoded). A headless loop whose frames only wait for it sleeps in `idle_frame` first.
  bool background_work_running() const;
  // Before a headless frame that has nothing to do but wait for background work: sleeps until a
  // result is posted or a frame's time (1/30 s) has passed, instead of spinning.
  void idle_frame();
  // Where a file the user names with `option` (--snapshot, -o) is written: a symbolic link is
  // followed to the file it names. Throws, naming the option, when something there is not a
  // regular file, or when the file lies inside the app's data folder (its settings and index).
  std::filesystem::path checked_output_target(const std::filesystem::path& target, const std::string& option);

 private:
  explicit Session(const SessionOptions& options);
  Result<void> install(std::unique_ptr<Clock> clock);

  SessionOptions options_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<InputScript> input_;  // until the first scene loads
};

// A command's session: a failure to start is the command's failure (std::runtime_error, exit 1).
std::unique_ptr<Session> start_session(const SessionOptions& options);

// The shipped data folder (scenes/, assets/): $GLYPHREEL_DATA, else the source tree it was built from.
std::filesystem::path data_root();

}  // namespace gr::app
