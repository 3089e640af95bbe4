// Offline export speed of Mp4Recorder, driven by scripts/bench-mp4, which times the same frames
// through the ffmpeg command line with the same x264 preset.
//
//   bench_mp4 generate FRAMES.rgba COUNT      writes COUNT raw 1280x720 RGBA frames
//   bench_mp4 encode FRAMES.rgba FOLDER PRESET  records them (t = i / 30) and prints the MP4's path
//
// The frames imitate a text clip: a drifting gradient, sharp-edged moving "glyph" bars and a
// little noise, so x264 has real detail and motion to work on.
#include <chrono>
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

#include "platform/media/Mp4Recorder.h"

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

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 4) return generate(argv[2], std::atoi(argv[3]));
  if (mode == "encode" && argc == 5) return encode(argv[2], argv[3], argv[4]);
  std::cerr << "usage: bench_mp4 generate FRAMES.rgba COUNT\n"
               "       bench_mp4 encode FRAMES.rgba FOLDER PRESET\n";
  return 2;
}
