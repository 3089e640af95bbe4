#pragma once
// A desktop window that shows the engine's virtual screen and gives it the mouse, the touch screen
// and the keyboard: the phone's display and touch screen on the desktop.
//
// The window opens at the largest size of the screen's aspect that fits `desktop_share` of the
// desktop's usable area (the display without its panels and docks), centred there, never larger
// than the screen itself, and can be resized. The screen is drawn into it letterboxed (Letterbox.h):
// scaled to fit, its aspect kept, black bars on the sides it does not fill; never stretched.
//
// Once opened it adds two systems to the engine. An Input system drains the window's events:
//   - the left mouse button, and each finger of a touch screen (SDL finger events; the mouse events
//     SDL makes up from touches are dropped), → the UI's pointer input (PointerInput.h), mapped
//     through the letterbox to screen pixels, y up: the mouse is pointer 0, fingers 1 to 31;
//   - SDL's text input (committed UTF-8 text, composed by the desktop's input method) and key
//     presses → the UI's keyboard input (KeyboardInput.h); a key that types a character comes as
//     text only, unless ctrl or alt is held; Escape and the others come as key presses, for the
//     selected element and then the key shortcuts (a dialog's "close");
//   - closing the window → Engine::request_quit; losing and regaining focus pause and resume the
//     app (Engine::set_application_paused).
// A Present system draws the screen's framebuffer into the window, then waits so that frames come
// at most `frames_per_second` a second (the engine runs on the wall clock in a window).
//
// While open, the engine's Clipboard (when installed) is the desktop clipboard through SDL, and
// the engine's FullScreenMovie (when installed) plays in the window (WindowMoviePlayer: Escape
// closes it).
//
// One window a process, on a display. `open` fails with the reason: SDL2 missing or lacking a
// function (it is loaded here, on first use), no renderer, and no display: SDL finds none to open
// the window on, or the video driver is one that shows nothing (SDL_VIDEODRIVER=dummy or
// offscreen). Tests without a display set `dummy_display`, which opens the window on SDL's dummy
// driver on purpose.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Result.h"

namespace gr {

class Engine;

class DesktopWindow {
 public:
  struct Options {
    std::string title = "Glyphreel";
    double desktop_share = 0.9;  // of the usable area's width and height, at most
    int frames_per_second = 30;
    bool dummy_display = false;  // SDL's dummy video driver: nothing is shown (tests)
  };

  static Result<std::unique_ptr<DesktopWindow>> open(Engine& engine, const Options& options);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  int width() const;
  int height() const;
  std::int64_t frames_presented() const { return presented_; }
  // Pictures the full-screen movie player has shown in the window.
  std::int64_t movie_frames_shown() const;
  // The SDL video driver the window is on ("x11", "wayland", "dummy", ...).
  std::string video_driver() const;

 private:
  struct Impl;
  explicit DesktopWindow(Engine& engine, std::unique_ptr<Impl> impl);
  void pump_events();
  void present();

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  std::uint64_t input_system_ = 0;
  std::uint64_t present_system_ = 0;
  std::int64_t presented_ = 0;
};

}  // namespace gr
