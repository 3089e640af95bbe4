// Registration of the recording side's components with the reflection table.
#include "platform/anim/Animator.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "recording/CaptureTarget.h"
#include "recording/DummyEffect.h"
#include "recording/Record.h"
#include "recording/Recorder.h"
#include "recording/RecordingStage.h"
#include "recording/TestRenderImage.h"
#include "recording/checkBoollist.h"
#include "recording/checkRec.h"
#include "recording/openGifVid.h"

namespace gr {

// Binds the text names used for components, fields and operations to C++ members. Each add call
// names a type, and the chained field and op calls attach member pointers to that name, with
// limits where FieldOptions are given. The strings are the contract: Recorder::setup stores its
// settings through names such as m_Width, so a C++ member can be renamed freely but its string has
// to keep matching the callers. Components go into one registry and the graph action at the end
// into another. Recorder names this function as a friend, which is what lets it take the addresses
// of private fields.
void register_recording_types() {
  // Held by reference so that the chained calls fill the shared instance and not a local copy.
  auto& registry = ComponentRegistry::instance();
  // The base of the converter view: references of this type take any capture target.
  registry.add<CaptureTarget>("CaptureTarget")
      .field("cam", &CaptureTarget::camera_)
      .field("stopNow", &CaptureTarget::stop_requested_)
      .field("height", &CaptureTarget::nominal_height_)
      .field("width", &CaptureTarget::nominal_width_)
      .op("init", &CaptureTarget::init);
  // The limits act on values stored through these names, so setup with fps 60 keeps 30. They do
  // not bind what compute_height works out afterwards: with automatic aspect, width 8 and a camera
  // aspect of 2 give height 4. The minimum of 1 for m_FramePerSecond keeps the division in init
  // finite. At 1 frame per second and a 0.1 second buffer the frame limit rounds to 0, yet the
  // ring still holds one frame, because take_frame_if_due drops the oldest only when there is one.
  registry.add<Recorder>("Recorder")
      .field("m_Width", &Recorder::width_, FieldOptions{.min = 8, .clamp = true})
      .field("m_Height", &Recorder::height_, FieldOptions{.min = 8, .clamp = true})
      .field("m_AutoAspect", &Recorder::auto_aspect_)
      .field("m_FramePerSecond", &Recorder::frames_per_second_, FieldOptions{.min = 1, .max = 30, .clamp = true})
      .field("m_Repeat", &Recorder::repeat_, FieldOptions{.min = -1, .clamp = true})
      .field("m_Quality", &Recorder::quality_, FieldOptions{.min = 1, .max = 100, .clamp = true})
      .field("m_BufferSize", &Recorder::buffer_seconds_, FieldOptions{.min = 0.1f, .clamp = true})
      .field("SaveFolder", &Recorder::save_folder_)
      .field("notGif", &Recorder::not_gif_)
      .op("Record", &Recorder::record)
      .op("Pause", &Recorder::pause)
      .op("FlushMemory", &Recorder::flush_memory);
  registry.add<TestRenderImage>("TestRenderImage")
      .field("curShader", &TestRenderImage::current_shader)
      .field("grayScaleAmount", &TestRenderImage::gray_scale_amount)
      .field("outputIMG", &TestRenderImage::output_image);
  registry.add<DummyEffect>("DummyEffect").field("material", &DummyEffect::material);
  registry.add<checkRec>("checkRec").field("recorded", &checkRec::recorded).op("checkAnim", &checkRec::check_anim);
  // Two pairs of operation names differ by a single character, addbool and addbool1, chkNow and
  // chksNow, and each is bound to its own method.
  registry.add<checkBoollist>("checkBoollist")
      .field("behavior", &checkBoollist::behavior)
      .field("recordOK", &checkBoollist::record_ok)
      .op("startlist", &checkBoollist::startlist)
      .op("addbool", &checkBoollist::addbool)
      .op("addbool1", &checkBoollist::addbool1)
      .op("chkNow", &checkBoollist::check_now)
      .op("chksNow", &checkBoollist::checks_now);
  // Many strings here differ from the members they reach, so look the binding up before changing
  // either side: getCap runs start_recording, and recNownow is animation_running_. The operation
  // checkRec runs hold_state and is separate from the component registered as checkRec above.
  registry.add<Record>("Record")
      .field("anim", &Record::animator_)
      .field("behavior", &Record::results_graph_)
      .field("m_Progress", &Record::save_progress_)
      .field("m_LastFile", &Record::last_file_)
      .field("thisOBJ", &Record::unused_object_)
      .field("bloblo", &Record::capture_view_)
      .field("gifRec", &Record::recording_gif_)
      .field("cam", &Record::camera_)
      .field("sliderTime", &Record::speed_slider_)
      .field("reportText", &Record::status_text_)
      .field("savePath", &Record::unused_save_path_text_)
      .field("progressBar", &Record::progress_bar_)
      .field("stepStop", &Record::stop_step_graph_)
      .field("savedVid", &Record::progress_frozen_)
      .field("path", &Record::path_)
      .field("sceneChoice", &Record::delayed_start_)
      .field("hideCanvas", &Record::canvas_to_hide_)
      .field("hideCamera", &Record::unused_camera_object_)
      .field("playCanvas", &Record::composition_canvas_)
      .field("outputIMG", &Record::unused_output_image_)
      .field("mat", &Record::unused_material_)
      .field("inputTarget", &Record::input_target_)
      .field("recNownow", &Record::animation_running_)
      .op("getCap", &Record::start_recording)
      .op("rendernow", &Record::prepare_preview)
      .op("checkRec", &Record::hold_state)
      .op("stopRecording", &Record::stop_gif_recording)
      .op("GenerateVideoName", &Record::proposed_name)
      .op("refreshDB", &Record::refresh_media_index)
      .op("previewNow", &Record::preview)
      .op("openUrl", &Record::open_video)
      .op("previewGif", &Record::preview_gif)
      .op("openUrlGIF", &Record::open_gif)
      .op("shareitNow", &Record::share);
  // RecordingStage tests its references before using them, so an unset one skips that part;
  // without record, update shows no progress. The operations work as a pair: prepare switches the
  // recording camera on and lets update report, and restore undoes both, going back to the
  // positions awake stored.
  registry.add<RecordingStage>("RecordingStage")
      .field("record", &RecordingStage::record)
      .field("captureTarget", &RecordingStage::capture_target)
      .field("recordingCamera", &RecordingStage::recording_camera)
      .field("stageCamera", &RecordingStage::stage_camera)
      .field("composition", &RecordingStage::composition)
      .field("hiddenDuringRecording", &RecordingStage::hidden_during_recording)
      .field("status", &RecordingStage::status)
      .field("progressBar", &RecordingStage::progress_bar)
      .op("prepare", &RecordingStage::prepare)
      .op("restore", &RecordingStage::restore);
  // Registered as an action, not a component, so its input is declared with param instead of
  // field.
  ActionRegistry::instance().add<openGifVid>("openGifVid").param("inputUrl", &openGifVid::input_url);
}

}  // namespace gr
