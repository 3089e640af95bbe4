#pragma once
// Desktop stand-in for the maker's frame-drawing helper com.pellam.framewright.FramewrightVideo,
// as the recording controller uses it: a no-argument constructor that works at any time, also in
// the middle of a recording, and "stopRender" (no arguments, no result).
//
// On the desktop there is no separate frame drawing to stop: "stopRender" only counts its calls
// and marks the object as stopped. The bridge's journal shows every call; tests that need a
// failing helper use JavaBridge::fail_on(kFramewrightVideo, "<init>" or "stopRender", ...).
#include <memory>

#include "platform/java/StandInClass.h"
#include "platform/java/StandInObject.h"

namespace gr {

class FramewrightVideoStandIn : public StandInObject {
 public:
  FramewrightVideoStandIn();

  // The class to register with the bridge; each constructor call makes a new object.
  static std::shared_ptr<StandInClass> make_class();

  int stop_render_calls() const { return stop_render_calls_; }
  bool rendering() const { return stop_render_calls_ == 0; }

 private:
  int stop_render_calls_ = 0;
};

}  // namespace gr
