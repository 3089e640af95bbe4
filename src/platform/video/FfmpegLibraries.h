#pragma once
// FFmpeg (libavutil, libavcodec, libavformat, libswscale), loaded on first use: the executable
// does not link it, so commands that never touch a video do not pay for loading it (see
// platform/engine/SharedLibrary.h). Every FFmpeg function the media classes call is listed in
// AvutilFunctions.h, AvcodecFunctions.h, AvformatFunctions.h or SwscaleFunctions.h (each table
// loads in full with its library); a new call needs one more line there (the link fails until it has it).
#include <array>

#include "platform/engine/Result.h"
#include "platform/engine/SharedLibrary.h"

namespace gr::ffmpeg {

// Loads the four libraries (once; thread-safe) and routes FFmpeg's log into the engine log
// (route_ffmpeg_log). Every media entry point calls it before its first FFmpeg call and hands its
// error on: "cannot load libavcodec.so.59 (needed for MP4 recording and video files): ...".
Result<void> load();

// The four libraries, for checks and tests.
const std::array<SharedLibrary*, 4>& libraries();

}  // namespace gr::ffmpeg
