#pragma once
// The recording controller: on the graph's request it plays the composition's animation once and
// records the recording camera — into an MP4 through the platform's MP4 recorder, or, in GIF
// mode, through the GIF frame recorder on the same object — until the capture target's stop
// request is set, then publishes the file: "pp" on the board gets the path, then "t" (MP4) or "ok"
// (GIF) goes to the results graph.
//
// Sits on the recording camera. Scene data wires its references (registered under the names the
// scenes use, RecordingRegistration.cpp); the graph calls the operations registered as
// `getCap`, `rendernow`, `checkRec` and `stopRecording`. Everything runs on the main thread except
// the MP4 finish, a background job; the GIF recorder's notifications come on the main thread.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/java/JavaHandle.h"
#include "platform/render/Material.h"

namespace gr {

class Animator;
class Camera;
class CameraInput;
class CaptureTarget;
class Canvas;
class Image;
class Mp4Recorder;
class RawImage;
class RecordingClock;
class Recorder;
class Slider;
class StateGraph;
class Text;

class Record : public Component {
 public:
  Record();
  ~Record() override;

  // Records the animation state `state_name`: a GIF when `gif`, else an MP4.
  void start_recording(std::string state_name, bool gif);
  // Prepares a preview: remembers the mode, resets the animation and holds it on `state_name`.
  Routine prepare_preview(std::string state_name, bool gif);
  // Keeps the animator on `state_name`, a frame at a time, until the object is deactivated.
  Routine hold_state(std::string state_name);
  // Ends a GIF recording: the GIF recorder saves what it has ("y" to the stop step without one).
  void stop_gif_recording();
  // The work-folder name proposed for a new recording of that mode.
  std::string proposed_name(bool gif);

  // Publishing the current or last file (Publishing.h). Waits 1 second, then asks the media
  // scanner to index `file` (nothing starts it here; the scene may).
  Routine refresh_media_index(std::string file);
  // The path in the full-screen movie player.
  void preview();
  // A view intent for the path as "video/mp4"; false when no app accepted it.
  bool open_video();
  // open_gif, its answer dropped.
  void preview_gif();
  // A view intent for the last file as "image/gif"; a refusal is dropped without a word (true only
  // when an app accepted it).
  bool open_gif();
  // A send intent for the path, always as "video/mp4" (also after a GIF); a refusal is dropped.
  void share();

  // The GIF recorder's notifications (main thread).
  void on_gif_frames_read();
  void on_gif_progress(int id, float fraction);
  void on_gif_saved(int id, std::string path);

  // Output path of the current or last recording ("" before the first).
  const std::string& path() const { return path_; }
  // Path of the last finished file.
  const std::string& last_file() const { return last_file_; }
  // The GIF save's progress, 0 to 100.
  float save_progress() const { return save_progress_; }
  // From the end of the GIF read-back until the GIF is saved.
  bool saving_gif() const { return saving_gif_; }
  // The current (or last) recording is a GIF.
  bool recording_gif() const { return recording_gif_; }
  // A recording's animation is running (cleared when an MP4 is finished).
  bool animation_running() const { return animation_running_; }
  Camera* camera() const;
  // The composition's animator (null when the scene did not set it).
  const Animator* animator() const;
  Recorder* gif_recorder() const;
  // The running MP4 recording's recorder and camera input (null otherwise).
  const Mp4Recorder* mp4_recorder() const { return mp4_recorder_.get(); }
  const CameraInput* camera_input() const { return camera_input_.get(); }

  // An MP4 recording encodes a frame equal to the one before it only as time (the picture stays
  // on): Mp4Recorder's hold_repeated_frames. Off unless the command that runs the scene asks.
  bool hold_repeated_frames = false;

  void start() override;
  void update() override;
  void on_application_pause(bool paused) override;
  void on_destroy() override;

 private:
  friend void register_recording_types();

  Routine begin_recording(std::string state_name);
  Routine record_frames(std::string state_name);
  // Both modes: start the animation state, then wait until the capture target's stop request.
  Routine play_until_stop(std::string state_name);
  Routine finish_mp4();
  JavaHandle& frame_helper();
  // `file` in the full-screen movie player.
  void replay(std::string file);
  void install_gif_handlers();
  void set_status(const std::string& text);

  // Scene references and settings.
  Ref<Animator> animator_;
  Ref<StateGraph> results_graph_;         // hears "t" and "ok"
  Ref<CaptureTarget> capture_view_;
  Ref<Slider> speed_slider_;             // its value is the animation speed
  Ref<Text> status_text_;
  Ref<Image> progress_bar_;
  Ref<StateGraph> stop_step_graph_;      // hears "y" when there is no GIF recorder to stop
  bool progress_frozen_ = false;         // the progress bar moves only while false
  bool delayed_start_ = false;           // a start waits three more frames
  ObjectRef canvas_to_hide_;
  Ref<Canvas> composition_canvas_;
  Ref<RawImage> input_target_;
  // Scene data may set these; nothing reads them.
  ObjectRef unused_object_;
  Ref<Text> unused_save_path_text_;
  ObjectRef unused_camera_object_;
  Ref<RawImage> unused_output_image_;
  std::shared_ptr<Material> unused_material_;

  // State.
  Ref<Recorder> gif_recorder_;
  Ref<Camera> camera_;
  float save_progress_ = 0;
  std::string last_file_;
  bool saving_gif_ = false;
  bool recording_gif_ = false;
  bool animation_running_ = false;
  std::string path_;
  std::string data_folder_;
  int capture_width_ = 0;
  int capture_height_ = 0;
  JavaHandle frame_helper_;
  std::unique_ptr<Mp4Recorder> mp4_recorder_;
  std::unique_ptr<RecordingClock> recording_clock_;  // the camera input's clock: it outlives it
  std::unique_ptr<CameraInput> camera_input_;
  // The routine of the recording under way (starting, capturing, finishing an MP4); a start while
  // it runs is refused.
  RoutineId capture_routine_;
};

void register_recording_types();

}  // namespace gr
