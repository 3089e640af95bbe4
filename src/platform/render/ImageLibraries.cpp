/*
 * Holds one SharedLibrary object for each picture library and defines forwarding stubs under the
 * libraries' own function names. The load functions and the stubs reach a library through the same
 * accessor, so they share one object. The stubs stand outside the namespace, at global scope,
 * which is why the using declarations come before them.
 */
#include "platform/render/ImageLibraries.h"

#include <png.h>
#include <turbojpeg.h>

namespace gr::image_libraries {

// A function-local static is built on the first call, and C++ makes that thread-safe. A stub
// called while another source file's globals are still being initialised therefore gets a finished
// object.
SharedLibrary& png() {
  static SharedLibrary library(GR_SONAME_PNG16, "PNG pictures");
  return library;
}

SharedLibrary& jpeg() {
  static SharedLibrary library(GR_SONAME_TURBOJPEG, "JPEG pictures");
  return library;
}

// Hands back the outcome as a Result, so a caller can report a failed load before it reaches any
// stub.
Result<void> load_png() { return png().load(); }
Result<void> load_jpeg() { return jpeg().load(); }

}  // namespace gr::image_libraries

using gr::image_libraries::jpeg;
using gr::image_libraries::png;

// Every libpng function ImageCodec calls.
GR_LAZY_FUNCTION(png(), int, png_image_begin_read_from_memory, (png_imagep image, png_const_voidp memory, size_t size), (image, memory, size))
GR_LAZY_FUNCTION(png(), int, png_image_finish_read, (png_imagep image, png_const_colorp background, void* buffer, png_int_32 row_stride, void* colormap), (image, background, buffer, row_stride, colormap))
GR_LAZY_FUNCTION(png(), void, png_image_free, (png_imagep image), (image))
GR_LAZY_FUNCTION(png(), int, png_image_write_to_memory, (png_imagep image, void* memory, png_alloc_size_t* PNG_RESTRICT memory_bytes, int convert_to_8_bit, const void* buffer, png_int_32 row_stride, const void* colormap), (image, memory, memory_bytes, convert_to_8_bit, buffer, row_stride, colormap))

// Every libjpeg-turbo function.
GR_LAZY_FUNCTION(jpeg(), int, tjDecompress2, (tjhandle handle, const unsigned char* jpegBuf, unsigned long jpegSize, unsigned char* dstBuf, int width, int pitch, int height, int pixelFormat, int flags), (handle, jpegBuf, jpegSize, dstBuf, width, pitch, height, pixelFormat, flags))
GR_LAZY_FUNCTION(jpeg(), int, tjDecompressHeader3, (tjhandle handle, const unsigned char* jpegBuf, unsigned long jpegSize, int* width, int* height, int* jpegSubsamp, int* jpegColorspace), (handle, jpegBuf, jpegSize, width, height, jpegSubsamp, jpegColorspace))
GR_LAZY_FUNCTION(jpeg(), int, tjDestroy, (tjhandle handle), (handle))
GR_LAZY_FUNCTION(jpeg(), char*, tjGetErrorStr2, (tjhandle handle), (handle))
GR_LAZY_FUNCTION(jpeg(), tjhandle, tjInitDecompress, (void), ())
