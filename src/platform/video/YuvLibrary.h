#pragma once
// libyuv, loaded on first use: the executable does not link it, so commands that never record an
// MP4 do not pay for loading it (see platform/engine/SharedLibrary.h). Its functions have C
// linkage (declared extern "C" inside namespace libyuv), so each one the media classes call is listed
// in YuvFunctions.h like any C library's; a new call needs one more line there.
#include "platform/engine/Result.h"
#include "platform/engine/SharedLibrary.h"

namespace gr::yuv {

// Loads libyuv (once; thread-safe). Mp4Recorder::create calls it first and refuses with its error.
Result<void> load();

SharedLibrary& library();

}  // namespace gr::yuv
