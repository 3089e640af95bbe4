// Registration of the media side's components with the reflection table.
#include "media/myView.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Camera.h"

namespace gr {

void register_media_types() {
  ComponentRegistry::instance()
      .add<myView>("myView")
      .field("cam", &myView::cam)
      .field("stopNow", &myView::stopNow)
      .field("height", &myView::height)
      .field("width", &myView::width)
      .op("init", &myView::init)
      .op("refreshDB", &myView::refreshDB);
}

}  // namespace gr
