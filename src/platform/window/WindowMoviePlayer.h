#pragma once
// The full-screen movie player in the desktop window: plays a video file (decoded with
// VideoReader) over the whole window on the request's background colour, scaled as asked
// (AspectFit: the whole picture with bars; AspectFill: the window covered, the picture cut; Fill:
// stretched; None: actual size), on the wall clock. Like the phone's player it holds the app
// until the movie ends or the viewer closes it.
//
// Controls (Full and Minimal): space or a click pauses and resumes, Left / Right seek 5 seconds,
// Home goes back to the start, Escape or closing the window closes the movie; a bar at the bottom
// shows the position (Full only). CancelOnInput: any key or click closes it. Hidden: no controls.
// A file that cannot be read is logged and nothing is shown.
#include <SDL.h>

#include <cstdint>

#include "platform/video/FullScreenMovie.h"

namespace gr {

class WindowMoviePlayer {
 public:
  WindowMoviePlayer(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

  // Plays until the end or until closed; true when closing the window asked the app to quit.
  bool play(const MovieRequest& request);

  // Pictures shown over all plays (for tests).
  std::int64_t frames_shown() const { return frames_shown_; }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::int64_t frames_shown_ = 0;
};

}  // namespace gr
