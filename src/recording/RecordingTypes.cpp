// Registration of the recording side's components with the reflection table.
#include "platform/anim/Animator.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "recording/CaptureTarget.h"
#include "recording/Record.h"
#include "recording/Recorder.h"
#include "recording/checkBoollist.h"
#include "recording/checkRec.h"
#include "recording/DummyEffect.h"
#include "recording/TestRenderImage.h"
#include "recording/openGifVid.h"
#include "platform/graph/ActionRegistry.h"

namespace gr {

// Enters the recording side's types under string names: components with their fields and ops in
// the `ComponentRegistry`, `openGifVid` in the `ActionRegistry`. A string is independent of the
// member pointer beside it, so renaming a member in C++ can leave the registered name alone, while
// changing the string breaks whatever looks the entry up by it.
void register_recording_types() {
  // Held by reference so that the entries land in the shared instance; a plain `auto` would ask
  // for a copy.
  auto& registry = ComponentRegistry::instance();
  // The base of the converter view: references of this type take any capture target.
  registry.add<CaptureTarget>("CaptureTarget")
      .field("cam", &CaptureTarget::cam)
      .field("stopNow", &CaptureTarget::stopNow)
      .field("height", &CaptureTarget::height)
      .field("width", &CaptureTarget::width)
      .op("init", &CaptureTarget::init);
  // The limits belong to the registered fields, not to the members. Where only `min` is given
  // there is no upper bound: `m_Repeat` stops at -1 below and is open above, whereas
  // `m_FramePerSecond` is held to 1..30, so 60 would become 30.
  registry.add<Recorder>("Recorder")
      .field("m_Width", &Recorder::m_Width, FieldOptions{.min = 8, .clamp = true})
      .field("m_Height", &Recorder::m_Height, FieldOptions{.min = 8, .clamp = true})
      .field("m_AutoAspect", &Recorder::m_AutoAspect)
      .field("m_FramePerSecond", &Recorder::m_FramePerSecond, FieldOptions{.min = 1, .max = 30, .clamp = true})
      .field("m_Repeat", &Recorder::m_Repeat, FieldOptions{.min = -1, .clamp = true})
      .field("m_Quality", &Recorder::m_Quality, FieldOptions{.min = 1, .max = 100, .clamp = true})
      .field("m_BufferSize", &Recorder::m_BufferSize, FieldOptions{.min = 0.1f, .clamp = true})
      .field("SaveFolder", &Recorder::SaveFolder)
      .field("notGif", &Recorder::notGif)
      .op("Record", &Recorder::Record)
      .op("Pause", &Recorder::Pause)
      .op("FlushMemory", &Recorder::FlushMemory);
  // `grayScaleAmount` has no limits here because the component's `update()` clamps it: a value of
  // 1.5 stands until the next update and is then 1. The material is left out, being made from the
  // shader on demand.
  registry.add<TestRenderImage>("TestRenderImage")
      .field("curShader", &TestRenderImage::curShader)
      .field("grayScaleAmount", &TestRenderImage::grayScaleAmount)
      .field("outputIMG", &TestRenderImage::outputIMG);
  registry.add<DummyEffect>("DummyEffect").field("material", &DummyEffect::material);
  // `awake()` already starts the `checkAnim` watcher and the watcher renews itself, so mirroring
  // `recorded` needs no call of this op.
  registry.add<checkRec>("checkRec").field("recorded", &checkRec::recorded).op("checkAnim", &checkRec::checkAnim);
  // The list of flags is not a field: graphs reach it only through these ops, and read the verdict
  // from `recordOK` or from the event sent.
  registry.add<checkBoollist>("checkBoollist")
      .field("behavior", &checkBoollist::behavior)
      .field("recordOK", &checkBoollist::recordOK)
      .op("startlist", &checkBoollist::startlist)
      .op("addbool", &checkBoollist::addbool)
      .op("addbool1", &checkBoollist::addbool1)
      .op("chkNow", &checkBoollist::chkNow)
      .op("chksNow", &checkBoollist::chksNow);
  // The op "checkRec" is a method of `Record`, separate from the component registered as
  // "checkRec" above.
  registry.add<Record>("Record")
      .field("anim", &Record::anim)
      .field("behavior", &Record::behavior)
      .field("m_Progress", &Record::m_Progress)
      .field("m_LastFile", &Record::m_LastFile)
      .field("thisOBJ", &Record::thisOBJ)
      .field("bloblo", &Record::bloblo)
      .field("gifRec", &Record::gifRec)
      .field("cam", &Record::cam)
      .field("sliderTime", &Record::sliderTime)
      .field("reportText", &Record::reportText)
      .field("savePath", &Record::savePath)
      .field("progressBar", &Record::progressBar)
      .field("stepStop", &Record::stepStop)
      .field("savedVid", &Record::savedVid)
      .field("path", &Record::path)
      .field("sceneChoice", &Record::sceneChoice)
      .field("hideCanvas", &Record::hideCanvas)
      .field("hideCamera", &Record::hideCamera)
      .field("playCanvas", &Record::playCanvas)
      .field("outputIMG", &Record::outputIMG)
      .field("inputTarget", &Record::inputTarget)
      .field("recNownow", &Record::recNownow)
      .op("getCap", &Record::getCap)
      .op("rendernow", &Record::rendernow)
      .op("checkRec", &Record::checkRec)
      .op("stopRecording", &Record::stopRecording)
      .op("GenerateVideoName", &Record::GenerateVideoName)
      .op("refreshDB", &Record::refreshDB)
      .op("previewNow", &Record::previewNow)
      .op("openUrl", &Record::openUrl)
      .op("previewGif", &Record::previewGif)
      .op("openUrlGIF", &Record::openUrlGIF)
      .op("shareitNow", &Record::shareitNow);
  // An action rather than a component, hence the other registry and `param` in place of `field`.
  ActionRegistry::instance().add<openGifVid>("openGifVid").param("inputUrl", &openGifVid::inputUrl);
}

}  // namespace gr
