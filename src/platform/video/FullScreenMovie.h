#pragma once
// The engine's full-screen movie player: plays a video file over the whole screen on a background
// colour, scaled as asked, with the asked set of playback controls.
//
// Every request is kept in `journal()`. When a presenter is attached (the desktop window attaches
// one that plays the video in the window), the request is handed to it and `play` returns when the
// viewer closes the movie, as on the phone; headless there is nothing to show and `play` returns
// at once. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace gr {

enum class MovieControls { Full, Minimal, CancelOnInput, Hidden };
enum class MovieScaling { None, AspectFit, AspectFill, Fill };

struct MovieRequest {
  std::string path;  // a plain file path (no "file://")
  Color background{0, 0, 0, 1};
  MovieControls controls = MovieControls::Full;
  MovieScaling scaling = MovieScaling::AspectFit;
};

class FullScreenMovie {
 public:
  using Presenter = std::function<void(const MovieRequest&)>;

  void play(const MovieRequest& request);
  const std::vector<MovieRequest>& journal() const { return journal_; }

  void attach_presenter(Presenter presenter) { presenter_ = std::move(presenter); }
  void detach_presenter() { presenter_ = nullptr; }
  bool has_presenter() const { return static_cast<bool>(presenter_); }

 private:
  std::vector<MovieRequest> journal_;
  Presenter presenter_;
};

}  // namespace gr
