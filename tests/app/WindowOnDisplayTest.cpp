// The window on a real X display (Xvfb, started here on a free display number): a click selects a
// text item, typing on the X keyboard reaches it through SDL's text input, Backspace and Escape
// arrive as keys, a finger selects another item, and a screenshot of the display shows the text
// inside the screen, letterboxed with its aspect kept; then the same with the shipped app and the
// text item it opens with. Skips, saying what is missing, without Xvfb, xdotool or ImageMagick's
// import.
//
// Text beyond the keyboard's layout (what an input method commits) is handed to SDL as its own
// text event: xdotool types such a character by mapping a spare key to it for a moment, which
// races with the window reading the key (and SDL 2.26 was seen reading past the end of a string
// while the mapping changed). Fingers come the same way: Xvfb has no touch screen.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "editor/CompositionEditor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyEvents.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Screen.h"
#include "platform/ui/Text.h"
#include "platform/window/DesktopWindow.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

extern char** environ;

// Xlib keeps its locale and input-method tables for the life of the process; the GL driver and
// D-Bus keep theirs. None of them are ours. (SDL unloads the X and GL libraries when its video
// system quits, which would leave their allocations without a name: the test holds them loaded.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libGL.so\nleak:libEGL\nleak:libgallium\nleak:libLLVM\n"
         "leak:swrast_dri\nleak:libglapi\nleak:libGLdispatch\nleak:libdbus\nleak:libXi.so\nleak:libXext.so\n"
         "leak:libXcursor\nleak:libXrandr\n";
}

namespace gr {
namespace {

// Takes typed text into the label below it; Backspace takes the last character back; notes the
// other keys it was offered (and leaves them to the shortcuts).
class TypingProbe : public Component, public ITextInputHandler, public IKeyHandler {
 public:
  std::vector<std::string> other_keys;
  Text& label() const { return *game_object().get_component_in_children<Text>(); }
  void on_text_input(const std::string& text) override { label().text += text; }
  bool on_key(const KeyPress& key) override {
    if (key.key() != KeyPress::Key::Backspace) {
      other_keys.push_back(key.name());
      return false;
    }
    std::string& text = label().text;
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
    return true;
  }
};

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs a program to its end (no shell); its standard output, or nothing when it failed.
std::optional<std::string> run(std::vector<std::string> args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = 0;
  std::vector<char*> argv = argv_of(args);
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return text;
}

// Starts a program (no shell) and returns its process id, or -1.
pid_t start(std::vector<std::string> args) {
  pid_t pid = -1;
  std::vector<char*> argv = argv_of(args);
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// An X server of its own: Xvfb picks a free display number and writes it to a pipe.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = ::fork();
    if (pid_ == 0) {
      // The server goes when this test process goes, however it ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(fds[1], 3);  // dup2 clears close-on-exec
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&wait, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& name() const { return name_; }  // empty when it did not start

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// "X=10\nY=20\nWIDTH=..." from xdotool's --shell output.
std::map<std::string, int> shell_values(const std::string& text) {
  std::map<std::string, int> values;
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  return values;
}

struct Shot {
  Bitmap picture;
  int left = 0, top = 0;  // the window's place on the display
  // The window's pixel (x, y), from its top-left corner.
  Rgba8 at(int x, int y) const {
    const int px = left + x, py = picture.height() - 1 - (top + y);
    if (px < 0 || py < 0 || px >= picture.width() || py >= picture.height()) return {255, 0, 255, 255};  // off the display
    return picture.at(px, py);
  }
};

// Puts an event into SDL's queue, as the desktop would (the window reads it in its next frame).
void push_sdl_event(SDL_Event event) {
  void* sdl = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_TRUE(sdl) << "SDL2 is not loaded";
  auto push = reinterpret_cast<int (*)(SDL_Event*)>(::dlsym(sdl, "SDL_PushEvent"));
  ASSERT_TRUE(push);
  EXPECT_EQ(push(&event), 1);
  ::dlclose(sdl);
}

void push_text(const std::string& text) {
  SDL_Event e{};
  e.text.type = SDL_TEXTINPUT;
  ASSERT_LT(text.size(), sizeof e.text.text);
  text.copy(e.text.text, text.size());
  push_sdl_event(e);
}

void push_finger(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.tfinger.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 7;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1;
  push_sdl_event(e);
}

bool near(Rgba8 a, Rgba8 b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
bool yellow(Rgba8 c) { return c.r > 180 && c.g > 180 && c.b < 90; }
bool cyan(Rgba8 c) { return c.r < 90 && c.g > 180 && c.b > 180; }

struct WindowOnDisplay : ::testing::Test {
  void SetUp() override {
    for (const char* x_library : {"libX11.so.6", "libxcb.so.1", "libXext.so.6", "libXi.so.6", "libXrandr.so.2",
                                  "libXcursor.so.1", "libXfixes.so.3", "libXrender.so.1", "libXss.so.1", "libXinerama.so.1",
                                  "libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libGLdispatch.so.0", "libglapi.so.0",
                                  "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      ::dlopen(x_library, RTLD_NOW | RTLD_LOCAL);
    for (const char* program : {"Xvfb", "xdotool", "import"})
      if (!on_path(program))
        GTEST_SKIP() << program << " is not installed (Debian: xvfb, xdotool, imagemagick; scripts/setup installs them)";
    static bool registered = false;
    if (!registered) ComponentRegistry::instance().add<TypingProbe>("TypingProbe");
    registered = true;
    display.emplace(1024, 768);
    ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", display->name().c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
  }

  // A session on the wall clock, as the window command makes it, with `scene` loaded.
  std::unique_ptr<app::Session> session_with(const std::string& scene) {
    app::SessionOptions options;
    options.realtime = true;
    options.storage = dir / "storage";
    auto session = app::Session::start(options).value();
    testing::loaded_scene(session->load_scene(scene));
    return session;
  }

  // The X window of the window titled `title`, made `width` x `height` at (100, 30) of the display.
  std::string place_window(Engine& engine, const std::string& title, int width, int height) {
    for (int i = 0; i < 5; ++i) engine.step();
    const std::optional<std::string> id = run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
    EXPECT_TRUE(id && !id->empty()) << "the window is not on the display";
    window_id = id ? id->substr(0, id->find('\n')) : "";
    EXPECT_TRUE(run({"xdotool", "windowsize", window_id, std::to_string(width), std::to_string(height)}));
    EXPECT_TRUE(run({"xdotool", "windowmove", window_id, "100", "30"}));
    for (int i = 0; i < 5; ++i) engine.step();
    return window_id;
  }

  // What the display shows now, seen from the window.
  Shot screenshot() {
    const std::string png = (dir / "shot.png").string();
    EXPECT_TRUE(run({"import", "-window", "root", png}));
    const auto geometry = shell_values(run({"xdotool", "getwindowgeometry", "--shell", window_id}).value_or(""));
    Result<DecodedPicture> decoded = ImageCodec::decode_file(png);
    EXPECT_TRUE(decoded.ok()) << decoded.error();
    return Shot{std::move(decoded.value().bitmap), geometry.count("X") ? geometry.at("X") : 0, geometry.count("Y") ? geometry.at("Y") : 0};
  }

  // Runs a program while the app runs (as a person types while it does), then 5 frames more.
  bool while_running(Engine& engine, std::vector<std::string> args) {
    const pid_t pid = start(std::move(args));
    int status = -1;
    for (int frame = 0; pid > 0 && frame < 300; ++frame) {
      engine.step();
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
    }
    for (int i = 0; i < 5; ++i) engine.step();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::optional<VirtualDisplay> display;
  testing::TempFolder dir;
  std::string window_id;
};

TEST_F(WindowOnDisplay, TypingReachesTheClickedTextItemAndTheScreenKeepsItsAspect) {
  // A 16:9 screen: a backdrop, text items near the top and the bottom, and a dialog whose graph
  // closes on Escape.
  const std::string scene = (dir / "typing.json").string();
  std::ofstream(scene) << R"({"screen": {"size": [1280, 720], "dpi": 110}, "objects": [
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "UI", "rect": {"size": [1280, 720]}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Backdrop", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
       "components": [{"type": "Image", "fields": {"color": "#204060"}}]},
      {"name": "Item", "rect": {"size": [600, 120], "anchoredPosition": [0, 240]},
       "components": [{"type": "Image", "fields": {"color": "#305080"}}, {"type": "TypingProbe"}],
       "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
         "components": [{"type": "Text", "fields": {"text": "", "fontSize": 90, "color": "#ffff00", "alignment": 4,
                         "raycastTarget": false, "font": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}}]}]},
      {"name": "Second", "rect": {"size": [600, 120], "anchoredPosition": [0, -240]},
       "components": [{"type": "Image", "fields": {"color": "#305080"}}, {"type": "TypingProbe"}],
       "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
         "components": [{"type": "Text", "fields": {"text": "", "fontSize": 90, "color": "#00ffff", "alignment": 4,
                         "raycastTarget": false, "font": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}}]}]}]},
    {"name": "Dialog", "components": [{"type": "KeyShortcut", "fields": {"key": "Escape", "eventName": "close"}},
      {"type": "StateGraph", "graph": {"events": ["close"], "states": [
        {"name": "Open", "transitions": {"close": "Closed"}}, {"name": "Closed"}]}}]}]})";
  auto session = session_with(scene);
  Engine& engine = session->engine();
  auto window = DesktopWindow::open(engine, {.title = "Glyphreel window test"}).value();
  EXPECT_EQ(window->video_driver(), "x11");
  // It opens at 90% of the 1024 x 768 desktop, 16:9.
  EXPECT_EQ(window->width(), 921);
  EXPECT_EQ(window->height(), 518);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.step();
  };
  // A tall window: the 16:9 picture, 500 x 281, sits between bars 209 and 210 pixels high.
  place_window(engine, "Glyphreel window test", 500, 700);
  EXPECT_EQ(window->width(), 500);
  EXPECT_EQ(window->height(), 700);
  auto yellow_pixels = [](const Shot& shot, int& outside_item) {
    int count = 0;
    outside_item = 0;
    for (int y = 0; y < 700; ++y)
      for (int x = 0; x < 500; ++x)
        if (yellow(shot.at(x, y))) {
          ++count;
          // The item in the window: screen x 340..940, y 540..660 -> window x 132..368, y 232..280.
          if (x < 130 || x > 370 || y < 230 || y > 282) ++outside_item;
        }
    return count;
  };
  int outside = 0;
  EXPECT_EQ(yellow_pixels(screenshot(), outside), 0);

  // Screen point (400, 560), inside the item's lower left, is window point (156, 271) through the
  // letterbox; mapped as if stretched it would be (400, 441), below the item.
  ASSERT_TRUE(run({"xdotool", "mousemove", "--window", window_id, "156", "271", "click", "1"}));
  frames(5);
  ASSERT_TRUE(while_running(engine, {"xdotool", "type", "--delay", "40", "Hi!x"}));
  ASSERT_TRUE(while_running(engine, {"xdotool", "key", "--delay", "40", "BackSpace", "Escape"}));
  push_text("é€");
  frames(3);
  // A finger on the second item, screen (640, 120): window (250, 443) of 500 x 700.
  push_finger(SDL_FINGERDOWN, 0.5f, 443.0f / 700);
  push_finger(SDL_FINGERUP, 0.5f, 443.0f / 700);
  frames(3);
  push_text("ok");
  frames(5);
  auto& probe = *engine.find_object("UI/Item")->get_component<TypingProbe>();
  EXPECT_EQ(probe.label().text, "Hi!é€");
  EXPECT_EQ(engine.find_object("UI/Second")->get_component<TypingProbe>()->label().text, "ok");
  EXPECT_EQ(probe.other_keys, std::vector<std::string>{"Escape"});
  // Escape, unused by the item, closed the dialog.
  EXPECT_EQ(engine.find_object("Dialog")->get_component<StateGraph>()->current_state(), "Closed");

  const Shot shot = screenshot();
  EXPECT_GT(yellow_pixels(shot, outside), 200);
  EXPECT_EQ(outside, 0);
  // The second item: screen rows 60..180, window rows 209 + (720 - 180..60) x 281 / 720 = 420..467.
  int second = 0;
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 500; ++x)
      if (cyan(shot.at(x, y))) {
        EXPECT_TRUE(x >= 130 && x <= 370 && y >= 416 && y <= 470) << "cyan at " << x << "," << y;
        ++second;
      }
  EXPECT_GT(second, 50);
  const Rgba8 black{0, 0, 0, 255}, backdrop{0x20, 0x40, 0x60, 255};
  for (int x : {2, 250, 497}) {
    for (int y : {0, 100, 206}) EXPECT_TRUE(near(shot.at(x, y), black)) << "top bar at " << x << "," << y;
    for (int y : {212, 350, 489}) EXPECT_TRUE(near(shot.at(x, y), backdrop)) << "picture at " << x << "," << y;
    for (int y : {493, 600, 699}) EXPECT_TRUE(near(shot.at(x, y), black)) << "bottom bar at " << x << "," << y;
  }
}

// The shipped app in its window: it opens at a size that fits the desktop; typing on the X
// keyboard goes into the text item it opens with; a tall window shows its 16:9 screen letterboxed,
// the window's picture being the app's own, text and all.
TEST_F(WindowOnDisplay, TheAppsTextItemTakesTypingAndTheWindowShowsTheScreenLetterboxed) {
  auto session = session_with("app/app.json");
  Engine& engine = session->engine();
  auto window = DesktopWindow::open(engine, {}).value();
  // 1600 x 896 into 90% of 1024 x 768.
  EXPECT_EQ(window->width(), 921);
  EXPECT_EQ(window->height(), 516);
  const CompositionEditor& editor = *engine.find_object("Editor")->get_component<CompositionEditor>();
  auto composing = [&] {
    const std::string state(first_graph(*engine.find_object("Flow"))->current_state());
    return (state == "Composing" || state == "UpdateCheck" || state == "UpdateOffer") && editor.selected_object();
  };
  for (int frame = 0; frame < 900 && !composing(); ++frame) engine.step();
  ASSERT_TRUE(composing()) << "the app did not reach its composition screen with a text item selected";
  place_window(engine, "Glyphreel", 600, 700);
  const Shot before = screenshot();
  ASSERT_TRUE(while_running(engine, {"xdotool", "type", "--delay", "40", "Hi there"}));
  EXPECT_EQ(editor.selected_object()->get_component_in_children<Text>()->text, "Hi there");
  const Shot after = screenshot();
  if (const char* keep = std::getenv("GLYPHREEL_KEEP_SHOT")) std::filesystem::copy_file(dir / "shot.png", keep, std::filesystem::copy_options::overwrite_existing);

  // 600 x 336 at rows 182..517 of the 600 x 700 window; black bars above and below.
  const Rgba8 black{0, 0, 0, 255};
  for (int x : {3, 300, 596})
    for (int y : {0, 90, 179, 521, 600, 699}) EXPECT_TRUE(near(after.at(x, y), black)) << "bar at " << x << "," << y;
  // The window shows the app's own picture, scaled by 600 / 1600 (an edge blurs a little).
  const Bitmap& frame = engine.service<Screen>().framebuffer()->pixels();
  int samples = 0, alike = 0;
  for (int y = 186; y < 514; y += 6)
    for (int x = 3; x < 597; x += 6) {
      const int sx = static_cast<int>((x + 0.5) * 1600 / 600);
      const int sy = 895 - static_cast<int>((y - 182 + 0.5) * 896 / 336);
      ++samples;
      alike += near(after.at(x, y), frame.at(sx, sy), 24);
    }
  EXPECT_GT(alike, samples * 9 / 10) << alike << " of " << samples << " samples match the app's picture";
  // The typed text changed the picture, and nothing in the bars.
  int changed = 0, changed_in_bars = 0;
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 600; ++x)
      if (!near(before.at(x, y), after.at(x, y), 24)) (y < 182 || y >= 518 ? changed_in_bars : changed)++;
  EXPECT_GT(changed, 100);
  EXPECT_EQ(changed_in_bars, 0);
}

}  // namespace
}  // namespace gr
