// Scene files through the scene loader of a whole session (every type registered, every service
// installed, as `glyphreel run` has them): a bad file is refused with an error naming the file
// and the place in it; a good one runs for five frames, the last one drawn. Each input gets a fresh session and
// storage folder.
#include <cstdint>
#include <exception>

#include "FuzzInput.h"
#include "app/Session.h"
#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gr::fuzz::quiet_log();
  if (size > gr::SceneLoader::kMaxFileBytes) return 0;
  constexpr const char* kName = "fuzzed-scene.json";
  gr::app::SessionOptions options;
  options.storage = gr::fuzz::Scratch::fresh("storage");
  auto started = gr::app::Session::start(options);
  if (!started) gr::fuzz::finding("the session could not start: " + started.error());
  gr::app::Session& session = *started.value();
  gr::fuzz::quiet_log();
  try {
    // Relative asset paths resolve as for a shipped scene.
    const gr::Result<int> loaded = gr::SceneLoader::load_text(session.engine(), gr::fuzz::as_text(data, size), kName,
                                                              gr::app::data_root() / "scenes");
    if (!loaded) {
      gr::fuzz::expect_names(loaded.error(), kName);
      return 0;
    }
  } catch (const std::exception& e) {
    gr::fuzz::finding(std::string("loading the scene threw instead of refusing it: ") + e.what());
  }
  try {
    // As `glyphreel run --snapshot` runs it: the screen drawn for the last frame only.
    gr::Screen& screen = session.engine().service<gr::Screen>();
    screen.set_watched(false);
    session.engine().run(4);
    screen.set_watched(true);
    session.engine().run(1);
  } catch (const std::exception& e) {
    gr::fuzz::finding(std::string("a frame of the scene threw: ") + e.what());
  }
  return 0;
}
