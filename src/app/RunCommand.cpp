#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "app/Commands.h"
#include "app/Session.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Screen.h"

namespace gr::app {

int run_scene_command(const std::vector<std::string>& args, CommandIo io) {
  SessionOptions options;
  std::string scene;
  std::int64_t frames = 300;
  std::string snapshot;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* what) -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs " + what);
      return args[++i];
    };
    if (a == "--frames") {
      frames = parse_frame_count(args, i);
    } else if (a == "--snapshot") {
      snapshot = value("a PNG path");
    } else if (parse_session_option(args, i, options)) {
      continue;
    } else if (!a.empty() && a[0] == '-') {
      throw UsageError("unknown option '" + a + "'");
    } else if (scene.empty()) {
      scene = a;
    } else {
      throw UsageError("only one scene can be run, got '" + scene + "' and '" + a + "'");
    }
  }
  if (scene.empty()) throw UsageError("name the scene file to run");

  const std::unique_ptr<Session> session_owner = start_session(options);
  Session& session = *session_owner;
  // Refused before the run, so that a bad target costs no frames.
  if (!snapshot.empty()) session.checked_output_target(snapshot, "--snapshot");
  // An error in the log is a failed run, as for `record`; the frames still run to the end (and
  // the snapshot is written) so the picture shows what went wrong.
  LogCapture log;
  if (Result<int> loaded = session.load_scene(scene); !loaded) throw std::runtime_error(loaded.error());
  // Headless, the screen is drawn only for a frame whose picture is read: the last, for a snapshot.
  Engine& engine = session.engine();
  Screen& screen = engine.service<Screen>();
  screen.set_watched(false);
  for (std::int64_t frame = 0; frame < frames && !engine.quit_requested(); ++frame) {
    if (!snapshot.empty() && frame == frames - 1) screen.set_watched(true);
    // Fixed-step frames while a download or a save runs would spin through the scene's time
    // before the work is done; they go at most a frame a 1/30 s then.
    if (session.background_work_running()) session.idle_frame();
    engine.step();
  }
  if (!snapshot.empty()) {
    if (auto saved = session.save_snapshot(snapshot); !saved) throw std::runtime_error(saved.error());
    io.out << snapshot << "\n";
  }
  io.err << "ran " << frames << " frame(s) of " << scene << "\n";
  if (const auto errors = log.texts(LogLevel::Error); !errors.empty())
    throw std::runtime_error("the scene logged " + std::to_string(errors.size()) + " error(s); the first: " +
                             errors.front());
  return kExitOk;
}

}  // namespace gr::app
