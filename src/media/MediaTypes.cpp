// Registration of the media side's components with the reflection table.
#include "media/myView.h"
#include "platform/engine/Reflection.h"
#include "platform/media/VideoPlayer.h"
#include "platform/render/Camera.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "recording/Record.h"
#include "recording/Recorder.h"

namespace gr {

// myView is added without a base type here, so the members it inherits from CaptureTarget (cam,
// stopNow, height, width, init) stand in the same chain as its own, each through a myView member
// pointer. An inherited member left out of this chain would get no registered name from this
// function.
void register_media_types() {
  ComponentRegistry::instance()
      .add<myView>("myView")
      .field("cam", &myView::cam)
      .field("stopNow", &myView::stopNow)
      .field("output", &myView::output_image)
      .field("rec", &myView::recording_controller)
      .field("m_Recorder", &myView::gif_recorder)
      .field("vidPlayer", &myView::video_player)
      .field("offRec", &myView::hidden_while_converting)
      .field("height", &myView::height)
      .field("width", &myView::width)
      .field("sli", &myView::slider)
      .field("m_LastFile", &myView::last_file)
      .op("init", &myView::init)
      .op("convertVidToGif", &myView::convert_video_to_gif)
      .op("clearNow", &myView::clear_now)
      .op("OnFileSaved", &myView::on_file_saved)
      .op("refreshDB", &myView::refreshDB);
}

}  // namespace gr
