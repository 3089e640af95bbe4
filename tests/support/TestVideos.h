#pragma once
// Small H.264 MP4 files for the tests that play videos, written with the app's own MP4 recorder:
// frame i is one flat colour of `colours` (i modulo their number), at 30 frames a second.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/video/Mp4Recorder.h"

namespace gr::testing {

using Rgb8 = std::array<std::uint8_t, 3>;

// Writes the clip into `folder` and returns the MP4's path; throws when the recorder fails.
inline std::filesystem::path write_test_video(const std::filesystem::path& folder, int width, int height, int frames,
                                              const std::vector<Rgb8>& colours = {{200, 60, 30}}) {
  Mp4Recorder::Settings settings;
  settings.width = width;
  settings.height = height;
  settings.output_folder = folder;
  auto made = Mp4Recorder::create(std::move(settings));
  if (!made) throw std::runtime_error(made.error());
  auto& recorder = *made.value();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int i = 0; i < frames; ++i) {
    const Rgb8& c = colours[static_cast<std::size_t>(i) % colours.size()];
    for (std::size_t p = 0; p < pixels.size(); p += 4) {
      pixels[p] = c[0];
      pixels[p + 1] = c[1];
      pixels[p + 2] = c[2];
      pixels[p + 3] = 255;
    }
    if (auto status = recorder.commit_frame(pixels, width, height, i / 30.0); !status)
      throw std::runtime_error(status.error());
  }
  auto finished = recorder.finish();
  if (!finished) throw std::runtime_error(finished.error());
  return finished.value();
}

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace gr::testing
