/*
 * Shows one scene in a desktop window. The arguments are parsed first, then the session starts,
 * the scene loads and the window opens on the session's engine; a failed load or open throws, so
 * frames run only once all three are in place. The run ends after a given number of frames or when
 * the engine is asked to quit, and a summary then goes to the error stream.
 */
#include <ostream>

#include "app/Commands.h"
#include "app/Session.h"
#include "platform/engine/Engine.h"
#include "platform/java/desktop/DesktopJava.h"
#include "platform/services/DesktopPlatform.h"
#include "platform/services/GalleryPicker.h"
#include "platform/window/DesktopWindow.h"
#include "platform/window/FileDialog.h"
#include "platform/window/GalleryDialog.h"

namespace gr::app {

int window_command(const std::vector<std::string>& args, CommandIo io) {
  SessionOptions options;
  std::string scene = "demo.json";
  bool scene_given = false;
  // A negative value selects the loop that runs until quit; 0 or more is the exact count handed to
  // the engine.
  std::int64_t frames = -1;
  DesktopWindow::Options window_options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--frames") {
      frames = parse_frame_count(args, i);
    } else if (a == "--dummy-display") {
      window_options.dummy_display = true;
    } else if (parse_session_option(args, i, options)) {
      continue;
    } else if (!a.empty() && a[0] == '-') {
      // The known options are tested before this, so a leftover argument with a leading dash is
      // refused instead of being taken for a scene.
      throw UsageError("unknown option '" + a + "'");
    } else if (!scene_given) {
      scene = a;
      scene_given = true;
    } else {
      throw UsageError("only one scene can be shown, got '" + scene + "' and '" + a + "'");
    }
  }
  options.realtime = true;  // a window runs on the wall clock, whatever the options said
  const std::unique_ptr<Session> session_owner = start_session(options);
  Session& session = *session_owner;
  if (Result<int> loaded = session.load_scene(scene); !loaded) throw std::runtime_error(loaded.error());
  Result<std::unique_ptr<DesktopWindow>> opened = DesktopWindow::open(session.engine(), window_options);
  if (!opened) throw std::runtime_error(opened.error());
  // Declared after the session's owner, so the window and both dialogs are destroyed before the
  // session whose engine they use.
  std::unique_ptr<DesktopWindow> window = std::move(opened).value();
  // Activities started for a result (the font picker) open the desktop's file dialog.
  FileDialog file_dialog(*session.engine().service<JavaPlatform>().desktop().activity());
  // The gallery picker opens it too, unless --pick named the file.
  GalleryDialog gallery_dialog(session.engine().service<GalleryPicker>());
  Engine& engine = session.engine();
  if (frames >= 0)
    engine.run(frames);
  else
    while (!engine.quit_requested()) engine.step();
  io.err << "showed " << window->frames_presented() << " frame(s) of " << scene << "\n";
  return kExitOk;
}

}  // namespace gr::app
