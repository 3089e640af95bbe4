/*
 * Counts stopRender calls on an object that otherwise does nothing; rendering() is derived from
 * that count, so the first call turns it false for good. Objects made through the registered class
 * each start their own count.
 */
#include "platform/java/desktop/FramewrightVideoStandIn.h"

#include "platform/java/JavaNames.h"

namespace gr {

FramewrightVideoStandIn::FramewrightVideoStandIn()
    : StandInObject(std::string(java_names::kFramewrightVideo)) {
  method("stopRender", 0, [this](auto) {
    ++stop_render_calls_;
    return JavaData();
  });
}

std::shared_ptr<StandInClass> FramewrightVideoStandIn::make_class() {
  auto java_class = std::make_shared<StandInClass>(std::string(java_names::kFramewrightVideo));
  java_class->constructor(0, [](auto) { return std::make_shared<FramewrightVideoStandIn>(); });
  return java_class;
}

}  // namespace gr
