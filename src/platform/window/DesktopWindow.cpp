/*
 * Shows the engine's framebuffer in an SDL window and feeds the window's events back to the
 * engine. open() builds the SDL objects, then registers two systems: one drains the event queue in
 * the input phase, the other uploads, draws and paces the picture in the present phase. Mouse and
 * finger positions pass through the same letterbox fit that places the picture, so they land on
 * the right pixel. Movie and clipboard services are redirected to the window while it exists, and
 * the destructor undoes this before the SDL objects go.
 */
#include "platform/window/DesktopWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/FramePacer.h"
#include "platform/engine/KeyPress.h"
#include "platform/render/RenderServices.h"
#include "platform/render/Screen.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/KeyboardInput.h"
#include "platform/ui/PointerInput.h"
#include "platform/video/FullScreenMovie.h"
#include "platform/window/Letterbox.h"
#include "platform/window/SdlLibrary.h"
#include "platform/window/WindowMoviePlayer.h"

namespace gr {
namespace {

// Reads SDL's last error text, so build it right after the failing call, before another SDL call
// can replace it.
Error sdl_error(const std::string& doing) { return Error{"cannot " + doing + ": " + SDL_GetError()}; }

Error no_display(const std::string& why) {
  return Error{"no display to show the window on (" + why +
               "); run it on a desktop (X11 or Wayland: DISPLAY or WAYLAND_DISPLAY set)"};
}

// Video drivers that open windows nobody can see.
bool shows_nothing(const char* driver) {
  // A null driver name becomes an empty string and so does not count as invisible.
  const std::string name = driver ? driver : "";
  return name == "dummy" || name == "offscreen";
}

// Up to 31 fingers can be held at once; the mouse presses without giving an id.
constexpr int kFirstFingerPointer = 1;
constexpr int kLastFingerPointer = 31;

// The key press of an SDL key, or nothing for a key that types a character (it comes as text) or
// that the keyboard path does not name.
std::optional<KeyPress> key_press(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0, alt = (key.mod & KMOD_ALT) != 0, shift = (key.mod & KMOD_SHIFT) != 0;
  using Key = KeyPress::Key;
  Key named = Key::None;
  switch (key.sym) {
    case SDLK_BACKSPACE: named = Key::Backspace; break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: named = Key::Enter; break;
    case SDLK_DELETE: named = Key::Delete; break;
    case SDLK_ESCAPE: named = Key::Escape; break;
    case SDLK_TAB: named = Key::Tab; break;
    case SDLK_LEFT: named = Key::Left; break;
    case SDLK_RIGHT: named = Key::Right; break;
    case SDLK_UP: named = Key::Up; break;
    case SDLK_DOWN: named = Key::Down; break;
    case SDLK_HOME: named = Key::Home; break;
    case SDLK_END: named = Key::End; break;
    case SDLK_PAGEUP: named = Key::PageUp; break;
    case SDLK_PAGEDOWN: named = Key::PageDown; break;
    case SDLK_INSERT: named = Key::Insert; break;
    case SDLK_SPACE: named = Key::Space; break;
    default: break;
  }
  const bool typing = !ctrl && !alt;
  // A plain space arrives as text as well, so reporting it here would enter it twice. With ctrl or
  // alt it is a key press.
  if (named == Key::Space) return typing ? std::nullopt : std::optional(KeyPress(named, ctrl, alt, shift));
  if (named != Key::None) return KeyPress(named, ctrl, alt, shift);
  // Letters, digits and signs type text; with ctrl or alt they are shortcuts (ctrl+z).
  if (typing || key.sym <= ' ' || key.sym >= 127 || key.sym == '+') return std::nullopt;
  // Only codes 33 to 126 other than '+' get here, so the cast to char keeps the value: ctrl+z has
  // code 122 and becomes 'z', while é (233) has been turned away.
  return KeyPress::character_key(static_cast<char>(key.sym), ctrl, alt, shift);
}

}  // namespace

// Owns the SDL objects and one reference on the video subsystem. It must be created only after
// SDL_InitSubSystem has succeeded, because its destructor gives that reference back.
struct DesktopWindow::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_w = 0, texture_h = 0;
  FramePacer pacer;
  // True from a left press that was passed on until its release; motion and release events are
  // ignored otherwise.
  bool mouse_pressed = false;
  std::map<SDL_FingerID, int> fingers;  // finger -> pointer id
  std::unique_ptr<WindowMoviePlayer> movie;

  ~Impl() {
    // Texture before renderer before window: destroying a renderer also frees its textures, so the
    // other order would free the texture twice.
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The screen's place in the window, in window coordinates (where mouse and fingers are).
  Letterbox input_box(const Screen& screen) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return Letterbox::fit(screen.width(), screen.height(), w, h);
  }
  // A free pointer id for a new finger, or -1 when all are held.
  int pointer_for_new_finger() const {
    // Takes the lowest id no finger holds: with 1 and 3 in use, the next finger gets 2.
    for (int id = kFirstFingerPointer; id <= kLastFingerPointer; ++id) {
      bool taken = false;
      for (const auto& [finger, pointer] : fingers) taken = taken || pointer == id;
      if (!taken) return id;
    }
    return -1;
  }
};

Result<std::unique_ptr<DesktopWindow>> DesktopWindow::open(Engine& engine, const Options& options) {
  // SDL is loaded at run time, so this has to succeed before the first SDL call below.
  if (auto loaded = sdl::load(); !loaded) return Error{"cannot open a window: " + loaded.error()};
  // The dummy driver only when asked for here; otherwise SDL picks the desktop's.
  if (options.dummy_display)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return no_display(std::string("SDL: ") + SDL_GetError());
  // From here on an early return runs ~Impl, which destroys whatever exists so far and closes the
  // video subsystem. A failed init above returns before this, with nothing to give back.
  auto impl = std::make_unique<Impl>();
  // Resetting the hint still leaves the SDL_VIDEODRIVER environment variable in force, so an
  // invisible driver can be picked without options.dummy_display.
  if (!options.dummy_display && shows_nothing(SDL_GetCurrentVideoDriver())) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return no_display(std::string("SDL's video driver is \"") + SDL_GetCurrentVideoDriver() + "\", which shows nothing" +
                     (asked && *asked ? "; SDL_VIDEODRIVER asks for it" : "; SDL found no display"));
  }
  const Screen& screen = engine.service<Screen>();
  // When SDL cannot tell the usable desktop area, or reports an empty one, the screen's own size
  // stands in for it.
  SDL_Rect usable{0, 0, screen.width(), screen.height()};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
    usable = {0, 0, screen.width(), screen.height()};
  const double share = std::clamp(options.desktop_share, 0.1, 1.0);
  // The box is a share of the desktop but never larger than the screen itself. A 1280x720 screen
  // on a 1920x1040 desktop with share 0.5 gets a 960x520 box, and the window is fitted inside
  // that.
  const int box_w = std::min(screen.width(), static_cast<int>(usable.w * share));
  const int box_h = std::min(screen.height(), static_cast<int>(usable.h * share));
  const Letterbox size = Letterbox::fit(screen.width(), screen.height(), box_w, box_h);
  // A very flat or narrow screen could round down to 0 on one side, so each side is at least one
  // pixel.
  const int w = std::max(1, size.width()), h = std::max(1, size.height());
  impl->window = SDL_CreateWindow(options.title.c_str(), usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2,
                                  w, h, SDL_WINDOW_RESIZABLE);
  if (!impl->window) return sdl_error("open a window");
  SDL_SetWindowMinimumSize(impl->window, 64, 64);
  // No vsync flag is given; the pacer sets the frame rate. If SDL's default choice of renderer
  // fails, the software one is tried.
  impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
  if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->renderer) return sdl_error("draw into the window");
  // SDL reads this hint when a texture is created, so it must be set before present() makes the
  // first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Committed text of any script, through the desktop's input method.
  SDL_StartTextInput();
  impl->pacer = FramePacer(std::max(1, options.frames_per_second));
  auto window = std::unique_ptr<DesktopWindow>(new DesktopWindow(engine, std::move(impl)));
  // The callbacks keep this raw pointer. It stays valid when the unique_ptr is moved to the
  // caller, and the destructor takes the callbacks back.
  DesktopWindow* self = window.get();
  window->input_system_ = engine.add_system(SystemPhase::Input, "window input", [self] { self->pump_events(); });
  window->present_system_ = engine.add_system(SystemPhase::Present, "window", [self] { self->present(); });
  // The full-screen movie player plays in the window while it is open.
  self->impl_->movie = std::make_unique<WindowMoviePlayer>(self->impl_->window, self->impl_->renderer);
  if (FullScreenMovie* movie = engine.find_service<FullScreenMovie>()) {
    // When play() returns true, the whole engine is asked to quit, not just the movie.
    movie->attach_presenter([self, &engine](const MovieRequest& request) {
      if (self->impl_->movie->play(request)) engine.request_quit();
    });
  }
  // While the window is open the engine's copy buffer is the desktop clipboard.
  if (Clipboard* clipboard = engine.find_service<Clipboard>()) {
    clipboard->use_backend({[](const std::string& text) { SDL_SetClipboardText(text.c_str()); },
                            [] {
                              // SDL hands over a buffer the caller must release with SDL_free, so
                              // the text is copied first. Null becomes an empty string.
                              char* text = SDL_GetClipboardText();
                              std::string copy = text ? text : "";
                              SDL_free(text);
                              return copy;
                            }});
  }
  return window;
}

DesktopWindow::DesktopWindow(Engine& engine, std::unique_ptr<Impl> impl) : engine_(engine), impl_(std::move(impl)) {}

DesktopWindow::~DesktopWindow() {
  // Everything that holds `self` or uses the window is detached here, while impl_ still exists,
  // since members are destroyed after this body. The engine must outlive the window, because it is
  // used here.
  if (FullScreenMovie* movie = engine_.find_service<FullScreenMovie>()) movie->detach_presenter();
  if (Clipboard* clipboard = engine_.find_service<Clipboard>()) clipboard->use_in_process();
  engine_.remove_system(input_system_);
  engine_.remove_system(present_system_);
}

std::int64_t DesktopWindow::movie_frames_shown() const { return impl_->movie ? impl_->movie->frames_shown() : 0; }

std::string DesktopWindow::video_driver() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver ? driver : "";
}

int DesktopWindow::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return w;
}

int DesktopWindow::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return h;
}

void DesktopWindow::pump_events() {
  const Screen& screen = engine_.service<Screen>();
  PointerInput& input = engine_.service<PointerInput>();
  KeyboardInput* keyboard = engine_.find_service<KeyboardInput>();
  // The half moves from a pixel's corner to its centre: a click at x = 10 is taken as 10.5.
  auto mouse_point = [&](int x, int y) { return impl_->input_box(screen).to_picture(x + 0.5, y + 0.5); };
  // Finger positions are fractions of the window.
  auto finger_point = [&](const SDL_TouchFingerEvent& f) {
    // A finger at 0.5 in a window 800 wide is at 400, the same window coordinates the mouse uses.
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return impl_->input_box(screen).to_picture(f.x * w, f.y * h);
  };
  SDL_Event e;
  // Empties the queue on each run, so several events of one frame are handled in the order they
  // came.
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: engine_.request_quit(); break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL also makes mouse events out of touches. They carry SDL_TOUCH_MOUSEID and are
        // dropped, or each finger would press a second time as the mouse.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          input.press(mouse_point(e.button.x, e.button.y));
          impl_->mouse_pressed = true;
        }
        break;
      case SDL_MOUSEMOTION:
        // Movement without the button held is not reported, so hovering never reaches the pointer
        // input.
        if (e.motion.which != SDL_TOUCH_MOUSEID && impl_->mouse_pressed) input.move(mouse_point(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && impl_->mouse_pressed) {
          input.release(mouse_point(e.button.x, e.button.y));
          impl_->mouse_pressed = false;
        }
        break;
      case SDL_FINGERDOWN:
        // A second down event for a finger already held is ignored and keeps its pointer id. A
        // finger that finds no free id is not stored, so its later motion and release are ignored
        // too.
        if (!impl_->fingers.count(e.tfinger.fingerId)) {
          const int pointer = impl_->pointer_for_new_finger();
          if (pointer < 0) break;  // more fingers than the UI tells apart
          impl_->fingers[e.tfinger.fingerId] = pointer;
          input.press(finger_point(e.tfinger), pointer);
        }
        break;
      case SDL_FINGERMOTION:
        if (auto f = impl_->fingers.find(e.tfinger.fingerId); f != impl_->fingers.end())
          input.move(finger_point(e.tfinger), f->second);
        break;
      case SDL_FINGERUP:
        if (auto f = impl_->fingers.find(e.tfinger.fingerId); f != impl_->fingers.end()) {
          // The release needs the pointer id stored in the entry, so it comes before the erase,
          // which frees that id for the next finger.
          input.release(finger_point(e.tfinger), f->second);
          impl_->fingers.erase(f);
        }
        break;
      case SDL_TEXTINPUT:
        if (keyboard) keyboard->type(e.text.text);
        break;
      case SDL_KEYDOWN:
        // Plain character keys give no key press here because their text comes through
        // SDL_TEXTINPUT; handling both would type them twice.
        if (keyboard)
          if (std::optional<KeyPress> key = key_press(e.key.keysym)) keyboard->press(*key);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_.set_application_paused(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_.set_application_paused(false);
        break;
      default: break;
    }
  }
}

void DesktopWindow::present() {
  const RenderTexture& frame = *engine_.service<Screen>().framebuffer();
  const Bitmap& pixels = frame.pixels();
  // The texture is reused from frame to frame and remade only when the framebuffer changes size.
  // The old pointer is overwritten at once, with null on failure, so ~Impl cannot destroy it again
  // after the throw.
  if (!impl_->texture || impl_->texture_w != pixels.width() || impl_->texture_h != pixels.height()) {
    if (impl_->texture) SDL_DestroyTexture(impl_->texture);
    impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                       pixels.width(), pixels.height());
    if (!impl_->texture) throw std::runtime_error(sdl_error("make the window's picture").message);
    impl_->texture_w = pixels.width();
    impl_->texture_h = pixels.height();
  }
  // The last argument is the length of a row in bytes, four per pixel and no padding: 800 pixels
  // make 3200.
  SDL_UpdateTexture(impl_->texture, nullptr, pixels.row(0), pixels.width() * 4);
  // The drawing area is in output pixels (more than the window's on a high-density display).
  int ow = 0, oh = 0;
  // If the output size cannot be had, the window's size is used, which is the same on an ordinary
  // display.
  if (SDL_GetRendererOutputSize(impl_->renderer, &ow, &oh) != 0) SDL_GetWindowSize(impl_->window, &ow, &oh);
  const Letterbox box = Letterbox::fit(pixels.width(), pixels.height(), ow, oh);
  const SDL_Rect dst{box.x(), box.y(), box.width(), box.height()};
  // The clear paints the bars around the picture black; without it they could show leftovers of
  // earlier frames.
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(impl_->renderer);
  // The framebuffer's row 0 is the bottom of the picture.
  SDL_RenderCopyEx(impl_->renderer, impl_->texture, nullptr, &dst, 0, nullptr, SDL_FLIP_VERTICAL);
  SDL_RenderPresent(impl_->renderer);
  ++presented_;
  // Pace to the frame rate: the wall clock then sees frames of the right length.
  impl_->pacer.wait();
}

}  // namespace gr
