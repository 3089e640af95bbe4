#pragma once
// The recording controller: on the graph's request it plays the composition's animation once and
// records the recording camera — into an MP4 through the platform's MP4 recorder, or, in GIF
// mode, through the GIF frame recorder on the same object — until the capture target's `stopNow`
// is set, then publishes the file: "pp" on the board gets the path, then "t" (MP4) or "ok" (GIF)
// goes to `behavior`.
//
// Sits on the recording camera. Scene data wires its references; the graph calls `getCap`,
// `rendernow`, `checkRec` and `stopRecording`. Everything runs on the main thread except the MP4
// finish, a background job; the GIF recorder's notifications come on the main thread.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/java/JavaHandle.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"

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
  Ref<Animator> anim;
  Ref<StateGraph> behavior;
  Ref<Recorder> m_Recorder;
  float m_Progress = 0;
  std::string m_LastFile;
  bool m_IsSaving = false;
  ObjectRef thisOBJ;
  Ref<CaptureTarget> bloblo;
  bool gifRec = false;
  Ref<Camera> cam;
  Ref<Slider> sliderTime;
  Ref<Text> reportText;
  Ref<Text> savePath;
  Ref<Image> progressBar;
  Ref<StateGraph> stepStop;
  bool savedVid = false;
  JavaHandle javaObj;
  std::string path;
  std::string folderVideo;
  bool sceneChoice = false;
  ObjectRef hideCanvas;
  ObjectRef hideCamera;
  Ref<Canvas> playCanvas;
  Ref<RawImage> outputIMG;
  std::unique_ptr<Mp4Recorder> videoRecorder;
  std::unique_ptr<RecordingClock> recordingClock;
  std::unique_ptr<CameraInput> cameraInput;
  std::string fileTemp;
  int indexTemp = 0;
  bool reListNow = false;
  int indexxx = 0;
  bool listtexRender = false;
  int wid = 0;
  int hei = 0;
  std::shared_ptr<Material> mat;
  bool recPrivating = false;
  int framesRecorded = 0;
  RenderTexturePtr rTemp;
  bool recNownow = false;
  Ref<RawImage> inputTarget;
  int vsyncprevious = 0;

  Record();
  ~Record() override;

  void getCap(std::string nnname, bool _gifRec);
  Routine rendernow(std::string nname, bool isGif);
  Routine checkRec(std::string nname);
  void stopRecording();
  std::string GenerateVideoName(bool isGif);

  // Publishing the current or last file (Publishing.h). `refreshDB` waits 1 second, then asks
  // the media scanner to index `localpath` (nothing starts it here; the scene may).
  Routine refreshDB(std::string localpath);
  // `path` in the full-screen movie player.
  void previewNow();
  // A view intent for `path` as "video/mp4"; false when no app accepted it.
  bool openUrl();
  // openUrlGIF, its answer dropped.
  void previewGif();
  // A view intent for `m_LastFile` as "image/gif"; a refusal is dropped without a word (true only
  // when an app accepted it).
  bool openUrlGIF();
  // A send intent for `path`, always as "video/mp4" (also after a GIF); a refusal is dropped.
  void shareitNow();

  // GIF recorder notifications.
  void OnProcessingDone();
  void OnFileSaveProgress(int id, float percent);
  void OnFileSaved(int id, std::string filepath);

  void start() override;
  void update() override;
  void on_application_pause(bool paused) override;
  void on_destroy() override;

 private:
  // `localPath` in the full-screen movie player.
  void OnReplay(std::string localPath);
  Routine startRecord(std::string namenim);
  Routine videoFrame(std::string namenim);
  // Both modes: start the animation state, then wait until the capture target's stopNow is set.
  Routine playUntilStop(std::string namenim);
  Routine stopRecok();
  JavaHandle& GetJavaObject();
  void install_gif_handlers();
  void set_status(const std::string& text);

  // The routine of the recording under way (starting, capturing, finishing an MP4); a getCap while
  // it runs is refused.
  RoutineId capture_routine_;
};

void register_recording_types();

}  // namespace gr
