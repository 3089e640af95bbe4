/*
 * Runs a movie as a blocking loop: a pass drains the SDL events, moves a position in seconds on by
 * the wall clock, decodes up to that position and redraws the whole window. Playback holds the
 * picture on show and the next one decoded, so a picture gives way only when its successor is due.
 * Pausing stops the position, not the drawing. A seek forward leaves the decoder to catch up; a
 * seek back reopens the file.
 */
#include "platform/window/WindowMoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/video/VideoReader.h"

namespace gr {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kSeekSeconds = 5;

// Clamps before converting, because a float outside the byte's range has no defined conversion;
// adding 0.5 rounds, so 0.5 becomes 128.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A 1280x720 video in an 800x600 window becomes 800x450 at (0, 75) with AspectFit and 1067x600 at
// (-133, 0) with AspectFill, where the negative offset cuts both sides evenly.
SDL_Rect placement(MovieScaling scaling, int video_w, int video_h, int window_w, int window_h) {
  double sx = 1, sy = 1;
  const double fit_x = static_cast<double>(window_w) / video_w, fit_y = static_cast<double>(window_h) / video_h;
  switch (scaling) {
    case MovieScaling::None: break;
    case MovieScaling::AspectFit: sx = sy = std::min(fit_x, fit_y); break;
    case MovieScaling::AspectFill: sx = sy = std::max(fit_x, fit_y); break;
    case MovieScaling::Fill: sx = fit_x, sy = fit_y; break;
  }
  const int w = static_cast<int>(video_w * sx + 0.5), h = static_cast<int>(video_h * sy + 0.5);
  return SDL_Rect{(window_w - w) / 2, (window_h - h) / 2, w, h};
}

// The file opened afresh and decoded up to `target` seconds: the reader cannot seek.
struct Playback {
  std::unique_ptr<VideoReader> reader;
  VideoFrame frame;
  bool has_frame = false;
  bool ended = false;

  bool open(const std::string& path) {
    auto opened = VideoReader::open(path);
    if (!opened) {
      Log::error("the movie player cannot play " + path + ": " + opened.error());
      return false;
    }
    // The old reader is replaced only after the new one has opened. The flags are then cleared
    // together: a pending picture kept from before a rewind would be shown at once, and `ended`
    // left set would stop decoding.
    reader = std::move(opened).value();
    has_frame = false;
    has_pending = false;
    ended = false;
    return true;
  }
  // Shows the last picture due at `position` seconds, decoding ahead by one; false on damaged data.
  bool advance_to(double position) {
    for (;;) {
      if (!has_pending && !ended) {
        auto more = reader->read_frame(pending);
        if (!more) {
          Log::error("the movie player stops: " + more.error());
          return false;
        }
        if (more.value()) has_pending = true;
        else ended = true;
      }
      if (!has_pending) return true;
      // With pictures at 0, 0.04 and 0.08, position 0.05 shows the second and keeps the third
      // pending; the first picture is taken whatever its timestamp. When playback is late, the
      // loop passes over the pictures in between.
      if (has_frame && pending.timestamp > position + 1e-6) return true;
      std::swap(frame, pending);
      has_frame = true;
      has_pending = false;
    }
  }
  VideoFrame pending;
  bool has_pending = false;
};

}  // namespace

bool WindowMoviePlayer::play(const MovieRequest& request) {
  Playback playback;
  if (!playback.open(request.path)) return false;
  const bool controls = request.controls == MovieControls::Full || request.controls == MovieControls::Minimal;
  const double duration = playback.reader->duration();
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                           playback.reader->width(), playback.reader->height());
  if (!texture) {
    Log::error(std::string("the movie player cannot make its picture: ") + SDL_GetError());
    return false;
  }
  double position = 0;
  bool paused = false, closed = false, quit = false;
  auto last = Clock::now();
  // Limits the target to the movie: Left at 3 seconds gives 0, not -2. Without a known duration
  // there is no upper limit, and decoding simply reaches the end. False means the file could not
  // be reopened, which closes the player.
  auto seek = [&](double target) {
    target = std::max(0.0, duration > 0 ? std::min(target, duration) : target);
    if (target < position && !playback.open(request.path)) return false;
    position = target;
    return true;
  };
  while (!closed) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // Stands before the controls check so that closing the window works in every control mode.
      if (e.type == SDL_QUIT) closed = quit = true;
      const bool input = e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN;
      if (request.controls == MovieControls::CancelOnInput && input) closed = true;
      if (!controls) continue;
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) paused = !paused;
      if (e.type != SDL_KEYDOWN) continue;
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE: closed = true; break;
        case SDLK_SPACE: paused = !paused; break;
        case SDLK_LEFT: closed = closed || !seek(position - kSeekSeconds); break;
        case SDLK_RIGHT: closed = closed || !seek(position + kSeekSeconds); break;
        case SDLK_HOME: closed = closed || !seek(0); break;
        default: break;
      }
    }
    const auto now = Clock::now();
    if (!paused) position += std::chrono::duration<double>(now - last).count();
    // Updated while paused too; otherwise resuming would jump ahead by the length of the pause.
    last = now;
    if (!playback.advance_to(position)) break;
    // The last picture stays up for one frame's length before the player closes.
    const double frame_length = playback.reader->frame_rate() > 0 ? 1.0 / playback.reader->frame_rate() : 0.04;
    // At 25 frames a second a last picture stamped 9.96 closes the player at 10.0. A movie paused
    // at its end stays open, so the viewer can still seek back.
    if (playback.ended && !playback.has_pending && !paused &&
        (!playback.has_frame || position >= playback.frame.timestamp + frame_length))
      closed = true;

    int ww = 0, wh = 0;
    // Read on every pass, so a resized window gets a new placement at once.
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_SetRenderDrawColor(renderer_, channel(request.background.r), channel(request.background.g),
                           channel(request.background.b), 255);
    SDL_RenderClear(renderer_);
    if (playback.has_frame) {
      SDL_UpdateTexture(texture, nullptr, playback.frame.pixels.data(), playback.frame.width * 4);
      const SDL_Rect dst = placement(request.scaling, playback.frame.width, playback.frame.height, ww, wh);
      SDL_RenderCopy(renderer_, texture, nullptr, &dst);
      // Counts drawings: a picture that stays up for several passes, or through a pause, adds one
      // for each.
      ++frames_shown_;
    }
    if (request.controls == MovieControls::Full && duration > 0) {
      // In a 1280x720 window the track is 1152x6 at (64, 684), and halfway through the movie 576
      // pixels of it are white.
      const SDL_Rect track{ww / 20, wh - wh / 20, ww - ww / 10, std::max(2, wh / 120)};
      SDL_Rect done = track;
      done.w = static_cast<int>(track.w * std::clamp(position / duration, 0.0, 1.0));
      SDL_SetRenderDrawColor(renderer_, 90, 90, 90, 255);
      SDL_RenderFillRect(renderer_, &track);
      SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
      SDL_RenderFillRect(renderer_, &done);
    }
    if (controls && paused) {
      const int bar_w = std::max(4, ww / 40), bar_h = std::max(12, wh / 10);
      const SDL_Rect left{ww / 2 - 2 * bar_w, wh / 2 - bar_h / 2, bar_w, bar_h};
      const SDL_Rect right{ww / 2 + bar_w, wh / 2 - bar_h / 2, bar_w, bar_h};
      SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
      SDL_RenderFillRect(renderer_, &left);
      SDL_RenderFillRect(renderer_, &right);
    }
    SDL_RenderPresent(renderer_);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The loop ends by `closed` or `break`, never by returning, so the texture is released here on
  // every way out.
  SDL_DestroyTexture(texture);
  return quit;
}

}  // namespace gr
