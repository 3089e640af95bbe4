/*
 * Ties each FFmpeg function table to one SharedLibrary object and loads the four in order. The
 * objects are local statics, built at the first call of libraries(), so a stub reached early still
 * finds its library constructed.
 */
#include "platform/video/FfmpegLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

#include "platform/video/FfmpegDiagnostics.h"
#include "platform/video/AvutilFunctions.h"
#include "platform/video/AvcodecFunctions.h"
#include "platform/video/AvformatFunctions.h"
#include "platform/video/SwscaleFunctions.h"
#include "AvutilFunctions.versions.h"
#include "AvcodecFunctions.versions.h"
#include "AvformatFunctions.versions.h"
#include "SwscaleFunctions.versions.h"

// These indices must follow the array order in libraries(): 0 avutil, 1 avcodec, 2 avformat, 3
// swscale. Reordering one side alone would bind a table to another library's object.
GR_LIBRARY_FUNCTIONS(GR_AVUTIL_FUNCTIONS, *gr::ffmpeg::libraries()[0])
GR_LIBRARY_FUNCTIONS(GR_AVCODEC_FUNCTIONS, *gr::ffmpeg::libraries()[1])
GR_LIBRARY_FUNCTIONS(GR_AVFORMAT_FUNCTIONS, *gr::ffmpeg::libraries()[2])
GR_LIBRARY_FUNCTIONS(GR_SWSCALE_FUNCTIONS, *gr::ffmpeg::libraries()[3])

namespace gr::ffmpeg {
namespace {

constexpr const char* kNeededFor = "MP4 recording and video files";

SharedLibrary& avutil() {
  static SharedLibrary library(GR_SONAME_AVUTIL, GR_PACKAGE_AVUTIL, kNeededFor, GR_LIBRARY_TABLE(GR_AVUTIL_FUNCTIONS));
  return library;
}
SharedLibrary& avcodec() {
  static SharedLibrary library(GR_SONAME_AVCODEC, GR_PACKAGE_AVCODEC, kNeededFor, GR_LIBRARY_TABLE(GR_AVCODEC_FUNCTIONS));
  return library;
}
SharedLibrary& avformat() {
  static SharedLibrary library(GR_SONAME_AVFORMAT, GR_PACKAGE_AVFORMAT, kNeededFor, GR_LIBRARY_TABLE(GR_AVFORMAT_FUNCTIONS));
  return library;
}
SharedLibrary& swscale() {
  static SharedLibrary library(GR_SONAME_SWSCALE, GR_PACKAGE_SWSCALE, kNeededFor, GR_LIBRARY_TABLE(GR_SWSCALE_FUNCTIONS));
  return library;
}

}  // namespace

const std::array<SharedLibrary*, 4>& libraries() {
  // libavutil comes first because the other three depend on it, and libavcodec precedes
  // libavformat, which needs it.
  static const std::array<SharedLibrary*, 4> all{&avutil(), &avcodec(), &avformat(), &swscale()};
  return all;
}

Result<void> load() {
  // The first failure ends the loop and its error is returned, leaving the log unrouted.
  for (SharedLibrary* library : libraries())
    if (auto loaded = library->load(); !loaded) return loaded;
  // Must follow the loop: av_log_set_callback is itself one of the libavutil functions just
  // loaded.
  route_ffmpeg_log();
  return Result<void>::success();
}

}  // namespace gr::ffmpeg
