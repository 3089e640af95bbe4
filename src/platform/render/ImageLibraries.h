#pragma once
// libpng and libjpeg-turbo, each loaded on first use: the executable does not link them, so
// commands that never read or write a picture do not pay for loading them (see
// platform/engine/SharedLibrary.h). Every function of theirs ImageCodec calls is listed in
// PngFunctions.h or TurbojpegFunctions.h (each table loads in full with its library); a new call
// needs one more line there (the link fails until it has it).
#include "platform/engine/Result.h"
#include "platform/engine/SharedLibrary.h"

namespace gr::image_libraries {

// Load the library (once; thread-safe). ImageCodec calls them before decoding or encoding a
// picture of that format and reports their error as its own.
Result<void> load_png();
Result<void> load_jpeg();

SharedLibrary& png();
SharedLibrary& jpeg();

}  // namespace gr::image_libraries
