/*
 * Ties the listed libyuv functions to one shared library object, a function-local static built on
 * the first call of library().
 */
#include "platform/video/YuvLibrary.h"

#include <libyuv/convert.h>

#include "platform/video/YuvFunctions.h"
#include "YuvFunctions.versions.h"

GR_LIBRARY_FUNCTIONS(GR_YUV_FUNCTIONS, gr::yuv::library())

namespace gr::yuv {

SharedLibrary& library() {
  static SharedLibrary library(GR_SONAME_YUV, GR_PACKAGE_YUV, "MP4 recording", GR_LIBRARY_TABLE(GR_YUV_FUNCTIONS));
  return library;
}

Result<void> load() { return library().load(); }

}  // namespace gr::yuv
