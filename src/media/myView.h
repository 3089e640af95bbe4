#pragma once
// The converter view: a component on the canvas camera's object that owns the capture target (its
// texture, camera and stop request; see CaptureTarget) and turns a video into an animated GIF
// through the same capture path.
//
// `convertVidToGif` plays the video named by the board's "pp" into a fresh capture target of
// 800 × 450 (800 × 800 when "square", 450 × 800 when "story"), shown in `output`; the GIF frame recorder `m_Recorder`
// captures the playback at its own settings while the video plays, then encodes the frames on its
// worker; the source video is deleted once the recorder holds its frames. When the GIF is saved,
// "pp" names it and "isGif" goes to the state graph on this object; a second later the media
// scanner is asked to index it.
//
// The recorder's notification slots are taken over when capture starts (whoever set them last
// receives them); the recorder delivers them on the main thread. A file the player cannot open leaves the
// conversion waiting for "prepared" (the player logs why); nothing is deleted then. When the
// recorder stays busy (a canvas GIF being recorded) until the video has played, the conversion
// captures nothing: it neither saves the recorder's frames nor deletes the video, and says so.
#include <memory>
#include <string>

#include "platform/engine/Handles.h"
#include "recording/CaptureTarget.h"

namespace gr {

class RawImage;
class Record;
class Recorder;
class Slider;
class VideoPlayer;

class myView : public CaptureTarget {
 public:
  Ref<RawImage> output_image;          // shows the capture target while converting
  Ref<Record> recording_controller;    // scene reference; not read here
  Ref<Recorder> gif_recorder;
  Ref<VideoPlayer> video_player;       // found in the scene at the first conversion when unset
  ObjectRef hidden_while_converting;
  Ref<Slider> slider;                  // scene reference; not driven here
  std::string last_file;               // the last GIF this view produced

  // Starts one conversion of the video named by "pp"; returns at once.
  void convert_video_to_gif();
  // Kept for the graphs; does nothing.
  void clear_now() {}
  // The recorder's reports.
  void on_processing_done();
  void on_file_save_progress(int id, float fraction);
  void on_file_saved(int id, std::string path);
  // Waits 1 second (engine time), then asks the media scanner to index `localpath`.
  Routine refresh_db(std::string localpath);

  bool is_saving() const { return saving_; }
  float progress_percent() const { return progress_; }

 private:
  // What one conversion's routines share.
  struct ConversionCapture {
    bool started = false;  // the recorder took this video's frames
    bool over = false;     // the video has stopped playing
  };
  Routine convert_now();
  Routine start_capture_when_ready(std::shared_ptr<ConversionCapture> capture);
  void take_recorder_reports(Recorder& recorder);

  bool saving_ = false;
  float progress_ = 0;
};

void register_media_types();

}  // namespace gr
