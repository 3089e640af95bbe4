// Offline export speed of Mp4Recorder, driven by scripts/bench-mp4, which times the same frames
// through the ffmpeg command line with the same x264 preset.
//
//   bench_mp4 generate FRAMES.rgba COUNT      writes COUNT raw 1280x720 RGBA frames
//   bench_mp4 encode FRAMES.rgba FOLDER PRESET  records them (t = i / 30) and prints the MP4's path
//   bench_mp4 convert FRAMES.rgba [COUNT]      the recorder's RGBA -> YUV 4:2:0 conversion against
//                                              the swscale conversion it replaced (BT.709, bicubic),
//                                              one thread: ms a frame, and PSNR (see below)
//
// The frames imitate a text clip: a drifting gradient, sharp-edged moving "glyph" bars and a
// little noise, so x264 has real detail and motion to work on.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/video/Mp4Recorder.h"
#include "platform/video/Yuv420Converter.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

void make_frame(int index, std::vector<std::uint8_t>& pixels) {
  std::uint32_t noise = 0x9e3779b9u * static_cast<std::uint32_t>(index + 1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &pixels[(std::size_t{std::size_t(y) * kWidth} + x) * 4];
      noise = noise * 1664525u + 1013904223u;
      const int grain = static_cast<int>(noise >> 29);  // 0..7
      p[0] = static_cast<std::uint8_t>((x / 6 + index) % 256 / 2 + 40 + grain);
      p[1] = static_cast<std::uint8_t>((y / 4 + index / 2) % 256 / 3 + 60 + grain);
      p[2] = static_cast<std::uint8_t>(150 + (x + y + index * 4) % 80 + grain);
      p[3] = 255;
    }
  }
  // Rows of "glyphs": thin bars that slide in at different speeds.
  for (int row = 0; row < 5; ++row) {
    const int top = 90 + row * 120;
    const int shift = (index * (4 + row * 3)) % kWidth;
    for (int glyph = 0; glyph < 24; ++glyph) {
      const int left = (glyph * 52 + shift) % kWidth;
      const int stroke = 6 + (glyph * 7 + row) % 10;
      for (int y = top; y < top + 64; ++y) {
        for (int x = left; x < std::min(kWidth, left + 36); ++x) {
          if ((x - left) % (stroke + 4) >= stroke && (y - top) % 20 >= 6) continue;
          std::uint8_t* p = &pixels[(std::size_t{std::size_t(y) * kWidth} + x) * 4];
          p[0] = 250;
          p[1] = static_cast<std::uint8_t>(230 - row * 30);
          p[2] = static_cast<std::uint8_t>(40 + glyph * 8);
        }
      }
    }
  }
}

int generate(const std::string& path, int count) {
  std::ofstream out(path, std::ios::binary);
  std::vector<std::uint8_t> pixels(kFrameBytes);
  for (int i = 0; i < count; ++i) {
    make_frame(i, pixels);
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(kFrameBytes));
  }
  if (!out) {
    std::cerr << "bench_mp4: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

int encode(const std::string& frames_path, const std::string& folder, const std::string& preset) {
  gr::Mp4Recorder::Settings settings;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.output_folder = folder;
  settings.preset = preset;

  const auto start = std::chrono::steady_clock::now();
  auto made = gr::Mp4Recorder::create(std::move(settings));
  if (!made) {
    std::cerr << made.error() << "\n";
    return 1;
  }
  auto& recorder = *made.value();
  std::ifstream in(frames_path, std::ios::binary);
  std::vector<std::uint8_t> pixels(kFrameBytes);
  int index = 0;
  while (in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(kFrameBytes))) {
    if (auto committed = recorder.commit_frame(pixels, kWidth, kHeight, index / 30.0); !committed) {
      std::cerr << committed.error() << "\n";
      return 1;
    }
    ++index;
  }
  int status = 1;
  if (auto finished = recorder.finish()) {
    std::cout << finished.value() << "\n";
    status = 0;
  } else {
    std::cerr << finished.error() << "\n";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cerr << "bench_mp4: " << index << " frames in " << seconds << " s (inside the process)\n";
  return status;
}

// A same-size swscale conversion on one thread between RGBA and YUV 4:2:0 (either way), with the
// given matrix, limited range, bicubic chroma: the set-up the MP4 recorder used before.
SwsContext* make_scaler(AVPixelFormat from, AVPixelFormat to, int colourspace) {
  SwsContext* s = sws_alloc_context();
  av_opt_set_int(s, "srcw", kWidth, 0);
  av_opt_set_int(s, "srch", kHeight, 0);
  av_opt_set_int(s, "src_format", from, 0);
  av_opt_set_int(s, "dstw", kWidth, 0);
  av_opt_set_int(s, "dsth", kHeight, 0);
  av_opt_set_int(s, "dst_format", to, 0);
  av_opt_set_int(s, "sws_flags", SWS_BICUBIC, 0);
  av_opt_set_int(s, "threads", 1, 0);
  if (sws_init_context(s, nullptr, nullptr) < 0) return nullptr;
  const int* c = sws_getCoefficients(colourspace);
  const bool to_yuv = to == AV_PIX_FMT_YUV420P;
  sws_setColorspaceDetails(s, c, to_yuv ? 1 : 0, c, to_yuv ? 0 : 1, 0, 1 << 16, 1 << 16);
  return s;
}

struct SquaredError {
  double sum = 0, count = 0;
  void add(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::size_t step = 1) {
    for (std::size_t i = 0; i < n; i += step) {
      const double d = static_cast<double>(a[i]) - b[i];
      sum += d * d;
    }
    count += static_cast<double>((n + step - 1) / step);
  }
  double psnr() const { return sum == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * count / sum); }
};

// PSNR of the YUV planes against swscale with the same matrix (BT.601, limited), and in RGB after
// converting back (each file's way, by its colour tags): ours and the old BT.709 path against the
// source frames, and against each other.
int convert(const std::string& frames_path, int limit) {
  using Clock = std::chrono::steady_clock;
  const std::size_t yuv_bytes = gr::Yuv420Planes::bytes(kWidth, kHeight);
  std::vector<std::uint8_t> rgba(kFrameBytes), ours(yuv_bytes), reference(yuv_bytes), old(yuv_bytes);
  std::vector<std::uint8_t> ours_rgb(kFrameBytes), old_rgb(kFrameBytes);
  SwsContext* old_path = make_scaler(AV_PIX_FMT_RGBA, AV_PIX_FMT_YUV420P, SWS_CS_ITU709);
  SwsContext* back_601 = make_scaler(AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGBA, SWS_CS_ITU601);
  SwsContext* back_709 = make_scaler(AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGBA, SWS_CS_ITU709);
  if (!old_path || !back_601 || !back_709) {
    std::cerr << "bench_mp4: swscale set-up failed\n";
    return 1;
  }
  auto planes_of = [](std::vector<std::uint8_t>& v) { return gr::Yuv420Planes::packed(v.data(), kWidth, kHeight); };
  auto to_rgba = [&](SwsContext* s, std::vector<std::uint8_t>& yuv, std::vector<std::uint8_t>& out) {
    const gr::Yuv420Planes p = planes_of(yuv);
    const std::uint8_t* src[4] = {p.y, p.u, p.v, nullptr};
    const int src_stride[4] = {p.y_stride, p.chroma_stride, p.chroma_stride, 0};
    std::uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    const int dst_stride[4] = {kWidth * 4, 0, 0, 0};
    sws_scale(s, src, src_stride, 0, kHeight, dst, dst_stride);
  };
  std::ifstream in(frames_path, std::ios::binary);
  double ours_seconds = 0, old_seconds = 0;
  SquaredError y, u, v, all, ours_vs_source, old_vs_source, ours_vs_old;
  const std::size_t luma = std::size_t{kWidth} * kHeight, chroma = luma / 4;
  int frames = 0;
  while ((limit <= 0 || frames < limit) &&
         in.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(kFrameBytes))) {
    // Alternating, so both see the same state of the caches.
    auto t0 = Clock::now();
    if (auto converted = gr::Yuv420Converter::convert(rgba.data(), kWidth * 4, kWidth, kHeight, planes_of(ours));
        !converted) {
      std::fprintf(stderr, "%s\n", converted.error().c_str());
      return 1;
    }
    ours_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    {
      const gr::Yuv420Planes p = planes_of(old);
      const std::uint8_t* src[4] = {rgba.data(), nullptr, nullptr, nullptr};
      const int src_stride[4] = {kWidth * 4, 0, 0, 0};
      std::uint8_t* dst[4] = {p.y, p.u, p.v, nullptr};
      const int dst_stride[4] = {p.y_stride, p.chroma_stride, p.chroma_stride, 0};
      t0 = Clock::now();
      sws_scale(old_path, src, src_stride, 0, kHeight, dst, dst_stride);
      old_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    if (!gr::Yuv420Converter::convert_reference(rgba.data(), kWidth * 4, kWidth, kHeight, planes_of(reference))) {
      std::cerr << "bench_mp4: the reference conversion failed\n";
      return 1;
    }
    y.add(ours.data(), reference.data(), luma);
    u.add(ours.data() + luma, reference.data() + luma, chroma);
    v.add(ours.data() + luma + chroma, reference.data() + luma + chroma, chroma);
    all.add(ours.data(), reference.data(), yuv_bytes);
    to_rgba(back_601, ours, ours_rgb);
    to_rgba(back_709, old, old_rgb);
    // Colour channels only (alpha is 255 throughout): every 4th byte skipped by adding R, G, B.
    for (int c = 0; c < 3; ++c) {
      ours_vs_source.add(ours_rgb.data() + c, rgba.data() + c, kFrameBytes - c, 4);
      old_vs_source.add(old_rgb.data() + c, rgba.data() + c, kFrameBytes - c, 4);
      ours_vs_old.add(ours_rgb.data() + c, old_rgb.data() + c, kFrameBytes - c, 4);
    }
    ++frames;
  }
  sws_freeContext(old_path);
  sws_freeContext(back_601);
  sws_freeContext(back_709);
  if (frames == 0) {
    std::cerr << "bench_mp4: no frame in " << frames_path << "\n";
    return 1;
  }
  std::printf("frames=%d\n", frames);
  std::printf("ours_ms_per_frame=%.3f\n", ours_seconds * 1000 / frames);
  std::printf("swscale_bt709_ms_per_frame=%.3f\n", old_seconds * 1000 / frames);
  std::printf("psnr_vs_swscale_same_matrix_db=%.2f y=%.2f u=%.2f v=%.2f\n", all.psnr(), y.psnr(), u.psnr(), v.psnr());
  std::printf("rgb_psnr_ours_vs_source_db=%.2f\n", ours_vs_source.psnr());
  std::printf("rgb_psnr_swscale_bt709_vs_source_db=%.2f\n", old_vs_source.psnr());
  std::printf("rgb_psnr_ours_vs_swscale_bt709_db=%.2f\n", ours_vs_old.psnr());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 4) return generate(argv[2], std::atoi(argv[3]));
  if (mode == "encode" && argc == 5) return encode(argv[2], argv[3], argv[4]);
  if (mode == "convert" && (argc == 3 || argc == 4)) return convert(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
  std::cerr << "usage: bench_mp4 generate FRAMES.rgba COUNT\n"
               "       bench_mp4 encode FRAMES.rgba FOLDER PRESET\n"
               "       bench_mp4 convert FRAMES.rgba [COUNT]\n";
  return 2;
}
