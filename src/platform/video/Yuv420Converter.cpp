/*
 * Turns RGBA pictures into three-plane YUV 4:2:0 and measures how far two such pictures differ.
 * The caller owns all the pixel memory: Yuv420Planes holds only pointers and strides, and both
 * converters write through it. Each converter loads its library before calling into it and returns
 * a failure text when the loading or the conversion fails. Nothing is kept between conversions;
 * the reference path builds and frees a scaler each time.
 */
#include "platform/video/Yuv420Converter.h"

#include <cmath>
#include <limits>
#include <string>

#include <libyuv/convert.h>

extern "C" {
#include <libavutil/opt.h>
}

#include "platform/video/FfmpegDiagnostics.h"
#include "platform/video/FfmpegHandles.h"
#include "platform/video/FfmpegLibraries.h"
#include "platform/video/YuvLibrary.h"

namespace gr {

// Widened to size_t before multiplying, so a large picture does not overflow int. A 4x2 picture
// needs 8 + 2 * (2 * 1) = 12 bytes.
std::size_t Yuv420Planes::bytes(int width, int height) {
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  return w * h + 2 * (w / 2) * (h / 2);
}

// Rows have no padding, so the strides equal the plane widths. For 4x2, U starts at byte 8 and V
// at byte 10.
Yuv420Planes Yuv420Planes::packed(std::uint8_t* data, int width, int height) {
  const auto luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const auto chroma = static_cast<std::size_t>(width / 2) * static_cast<std::size_t>(height / 2);
  return Yuv420Planes{data, data + luma, data + luma + chroma, width, width / 2};
}

Result<void> Yuv420Converter::convert(const std::uint8_t* top_row, std::ptrdiff_t row_step, int width, int height,
                                      const Yuv420Planes& out) {
  if (auto loaded = yuv::load(); !loaded) return Result<void>::failure("Yuv420Converter: " + loaded.error());
  // libyuv names formats by the 32-bit word on a little-endian machine: its "ABGR" is our byte
  // order R, G, B, A.
  if (libyuv::ABGRToI420(top_row, static_cast<int>(row_step), out.y, out.y_stride, out.u, out.chroma_stride, out.v,
                         out.chroma_stride, width, height) != 0)
    return Result<void>::failure("Yuv420Converter: libyuv refused a " + std::to_string(width) + "x" +
                                 std::to_string(height) + " picture");
  return Result<void>::success();
}

Result<void> Yuv420Converter::convert_reference(const std::uint8_t* top_row, std::ptrdiff_t row_step, int width,
                                                int height, const Yuv420Planes& out, YuvMatrix matrix) {
  if (auto loaded = ffmpeg::load(); !loaded) return Result<void>::failure("Yuv420Converter: " + loaded.error());
  ffmpeg::ScalerPtr scaler(sws_alloc_context());
  if (!scaler) return Result<void>::failure("Yuv420Converter: out of memory for swscale");
  SwsContext* s = scaler.get();
  // sws_init_context builds the scaler from these options, so they have to be set before it runs.
  av_opt_set_int(s, "srcw", width, 0);
  av_opt_set_int(s, "srch", height, 0);
  av_opt_set_int(s, "src_format", AV_PIX_FMT_RGBA, 0);
  av_opt_set_int(s, "dstw", width, 0);
  av_opt_set_int(s, "dsth", height, 0);
  av_opt_set_int(s, "dst_format", AV_PIX_FMT_YUV420P, 0);
  av_opt_set_int(s, "sws_flags", SWS_BICUBIC, 0);
  int result = sws_init_context(s, nullptr, nullptr);
  if (result < 0) return Result<void>::failure("Yuv420Converter: swscale set-up failed: " + ffmpeg::error_text(result));
  const int* coefficients = sws_getCoefficients(matrix == YuvMatrix::Bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
  // The 1 marks the source as full range and the first 0 the target as limited range. Then come
  // brightness 0 and contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point, so
  // none of them alters the picture.
  sws_setColorspaceDetails(s, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
  const std::uint8_t* source[4] = {top_row, nullptr, nullptr, nullptr};
  const int source_stride[4] = {static_cast<int>(row_step), 0, 0, 0};
  std::uint8_t* target[4] = {out.y, out.u, out.v, nullptr};
  const int target_stride[4] = {out.y_stride, out.chroma_stride, out.chroma_stride, 0};
  result = sws_scale(s, source, source_stride, 0, height, target, target_stride);
  if (result < 0) return Result<void>::failure("Yuv420Converter: swscale failed: " + ffmpeg::error_text(result));
  return Result<void>::success();
}

Yuv420Psnr Yuv420Converter::psnr(const Yuv420Planes& a, const Yuv420Planes& b, int width, int height) {
  struct Sum {
    double squared = 0;
    double count = 0;
  };
  auto plane = [](const std::uint8_t* pa, int sa, const std::uint8_t* pb, int sb, int w, int h) {
    Sum sum;
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* ra = pa + static_cast<std::ptrdiff_t>(y) * sa;
      const std::uint8_t* rb = pb + static_cast<std::ptrdiff_t>(y) * sb;
      for (int x = 0; x < w; ++x) {
        const double d = static_cast<double>(ra[x]) - rb[x];
        sum.squared += d * d;
      }
    }
    sum.count = static_cast<double>(w) * h;
    return sum;
  };
  auto decibels = [](const Sum& s) {
    // Equal planes would divide by zero below. A plane that is off by one in each sample gives 10
    // * log10(65025), about 48.1 dB.
    if (s.squared == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 * s.count / s.squared);
  };
  const Sum y = plane(a.y, a.y_stride, b.y, b.y_stride, width, height);
  const Sum u = plane(a.u, a.chroma_stride, b.u, b.chroma_stride, width / 2, height / 2);
  const Sum v = plane(a.v, a.chroma_stride, b.v, b.chroma_stride, width / 2, height / 2);
  // The overall figure pools squared errors and sample counts before taking the logarithm, so Y
  // weighs four times as much as U or V; averaging the three decibel values would give something
  // else.
  return Yuv420Psnr{decibels(y), decibels(u), decibels(v),
                    decibels(Sum{y.squared + u.squared + v.squared, y.count + u.count + v.count})};
}

}  // namespace gr
