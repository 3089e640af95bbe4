#pragma once
// A video player component: plays the video file at `url` into the render texture
// `targetTexture`, once (it never loops), each picture at its presentation time on the engine's
// unscaled clock.
//
//   player->url = path;
//   player->targetTexture = target;
//   player->Prepare();                   // opens the file and decodes ahead on its own thread
//   ... until player->isPrepared() ...
//   player->Play();                      // the first picture is in the target at once
//   ... while player->isPlaying() ...    // false again after the last picture's time is over
//
// Decoding runs on a worker of its own (TaskWorker) a few pictures ahead, each scaled straight
// to the target's size; the pictures come back as the worker's posts, which run on the main
// thread. On the fixed-step clock the player knows in advance which engine frames will come, so it
// converts only the pictures those frames show, and when a picture is late it waits for the
// worker's next post (running it at once): a headless run is as fast as decoding allows and keeps
// the video's true timing. On the wall clock it never waits: a late picture is shown when it is
// ready. `isPrepared` turns true in the frame phase that runs the posts.
//
// Time: a picture stays on until the next one's time stamp, but never longer than
// `kLongestPicture` (10 s): a longer pause (a damaged or spliced file whose time stamps jump)
// is cut to that, and the pictures after it come that much earlier. So playback takes at most
// 10 s a picture whatever the time stamps say.
//
// Failures never throw: a file that cannot be opened (missing, not a video, too large, a device,
// a playlist — see VideoReader) leaves the player unprepared, and damaged data met while playing
// ends playback once the pictures decoded before it have been shown (a player with such pictures
// counts as prepared; without any, it fails at once); either way the reason is written to the log at error level once and kept in
// `error()`. Main thread only; the worker shares nothing with it but what its posts carry.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/render/RenderTexture.h"

namespace gr {

class VideoPlayer : public Component {
 public:
  std::string url;
  RenderTexturePtr target_texture;

  // The longest a picture stays on (see above), in seconds.
  static constexpr double kLongestPicture = 10.0;

  VideoPlayer();
  ~VideoPlayer() override;

  // Opens `url` and starts decoding ahead; a new call starts over with the current url.
  void prepare();
  bool isPrepared() const;
  // Starts playback (preparing first when needed: playback then starts once prepared).
  void play();
  bool isPlaying() const { return playing_; }
  // Ends playback and lets go of the file.
  void stop();

  // The reason the last preparation or playback failed; empty when nothing failed.
  const std::string& error() const { return error_; }
  // Seconds of video played so far (0 before Play).
  double position() const { return position_; }
  // Pictures put into the target since Play.
  long frames_shown() const { return frames_shown_; }

  void update() override;
  void on_destroy() override;

 private:
  struct Decoder;
  void start_playback();
  void present(double position, bool wait_for_decoder);
  void fail(const std::string& why);
  void end_playback();

  std::unique_ptr<Decoder> decoder_;
  bool play_requested_ = false;
  bool playing_ = false;
  double started_at_ = 0;
  double position_ = 0;
  double last_timestamp_ = -1;
  double frame_length_ = 0;
  long frames_shown_ = 0;
  std::string error_;
};

void register_video_types();

}  // namespace gr
