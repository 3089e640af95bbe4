/*
 * Keeps one SharedLibrary object each for libpng and libjpeg-turbo, tied to the table of functions
 * the code calls from it.
 */
#include "platform/render/ImageLibraries.h"

#include <png.h>
#include <turbojpeg.h>

#include "platform/render/PngFunctions.h"
#include "platform/render/TurbojpegFunctions.h"
#include "PngFunctions.versions.h"
#include "TurbojpegFunctions.versions.h"

GR_LIBRARY_FUNCTIONS(GR_PNG_FUNCTIONS, gr::image_libraries::png())
GR_LIBRARY_FUNCTIONS(GR_TURBOJPEG_FUNCTIONS, gr::image_libraries::jpeg())

namespace gr::image_libraries {

SharedLibrary& png() {
  // A function-local static is built on the first call, even when several threads arrive together,
  // and every caller shares that one object.
  static SharedLibrary library(GR_SONAME_PNG16, GR_PACKAGE_PNG16, "PNG pictures", GR_LIBRARY_TABLE(GR_PNG_FUNCTIONS));
  return library;
}

SharedLibrary& jpeg() {
  static SharedLibrary library(GR_SONAME_TURBOJPEG, GR_PACKAGE_TURBOJPEG, "JPEG pictures", GR_LIBRARY_TABLE(GR_TURBOJPEG_FUNCTIONS));
  return library;
}

Result<void> load_png() { return png().load(); }
Result<void> load_jpeg() { return jpeg().load(); }

}  // namespace gr::image_libraries
