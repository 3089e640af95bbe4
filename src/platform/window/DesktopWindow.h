#pragma once
// A desktop window that shows the engine's virtual screen and gives it the mouse: the phone's
// display and touch screen on the desktop.
//
// Once opened it adds two systems to the engine: an Input system that drains the window's events
// (left mouse button → a touch on the UI's pointer input, in screen pixels with y up; SDL's text
// input, composed by the desktop's input method, and key presses → the UI's keyboard input,
// KeyboardInput.h, a character key as text unless ctrl or alt is held; closing the window →
// Engine::request_quit) and a Present system that draws the screen's framebuffer into the
// window, scaled to fit and keeping its aspect, then waits so that frames come at most
// `frames_per_second` a second (the engine runs on the wall clock in a window).
//
// While open, the engine's Clipboard (when installed) is the desktop clipboard through SDL, and
// the engine's FullScreenMovie (when installed) plays in the window (WindowMoviePlayer).
//
// One window a process. Headless machines can open it with SDL_VIDEODRIVER=dummy (tests do).
// Errors (SDL2 missing: it is loaded here, on first use; no display; no renderer) throw
// std::runtime_error with the reason.
#include <cstdint>
#include <memory>
#include <string>

namespace gr {

class Engine;

class DesktopWindow {
 public:
  struct Options {
    std::string title = "Glyphreel";
    int max_width = 720;    // the window fits the screen's aspect into this box
    int max_height = 1280;
    int frames_per_second = 30;
  };

  static std::unique_ptr<DesktopWindow> open(Engine& engine, const Options& options);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  int width() const;
  int height() const;
  std::int64_t frames_presented() const { return presented_; }
  // Pictures the full-screen movie player has shown in the window.
  std::int64_t movie_frames_shown() const;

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
