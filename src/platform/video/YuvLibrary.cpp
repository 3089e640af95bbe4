#include "platform/video/YuvLibrary.h"

#include <libyuv/convert.h>

namespace gr::yuv {

SharedLibrary& library() {
  static SharedLibrary library(GR_SONAME_YUV, "MP4 recording");
  return library;
}

Result<void> load() { return library().load(); }

}  // namespace gr::yuv

// Every libyuv function the media classes call. The definition at global scope is the same C
// function as the header's libyuv::ABGRToI420, so the compiler checks it against that declaration.
GR_LAZY_FUNCTION(gr::yuv::library(), int, ABGRToI420, (const uint8_t* src_abgr, int src_stride_abgr, uint8_t* dst_y, int dst_stride_y, uint8_t* dst_u, int dst_stride_u, uint8_t* dst_v, int dst_stride_v, int width, int height), (src_abgr, src_stride_abgr, dst_y, dst_stride_y, dst_u, dst_stride_u, dst_v, dst_stride_v, width, height))
