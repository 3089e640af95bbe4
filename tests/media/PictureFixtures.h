#pragma once
// Picture files for the import tests: a small PNG, broken ones, and one large enough that its
// decode is still running a frame or two after it started.
#include <array>
#include <cstdint>
#include <string>

#include "platform/render/Bitmap.h"
#include "platform/render/ImageCodec.h"

namespace gr::testing {

// A 3 × 2 PNG: every pixel (10, 20, 30), the top-left one red.
inline std::string small_png() {
  Bitmap picture(3, 2, Rgba8{10, 20, 30, 255});
  picture.at(0, 1) = Rgba8{255, 0, 0, 255};
  const auto bytes = ImageCodec::encode_png(picture).value();
  return std::string(bytes.begin(), bytes.end());
}

// A 1024 × 1024 PNG of noise (slow to decode), made once.
inline const std::string& large_png() {
  static const std::string bytes = [] {
    Bitmap picture(1024, 1024);
    std::uint32_t state = 12345;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        state = state * 1664525u + 1013904223u;
        picture.at(x, y) = Rgba8{static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
                                 static_cast<std::uint8_t>(state >> 8), 255};
      }
    const auto encoded = ImageCodec::encode_png(picture).value();
    return std::string(encoded.begin(), encoded.end());
  }();
  return bytes;
}

// The small PNG with its header claiming `width` × `height` (checksum made to match), so only the
// size is wrong.
inline std::string png_claiming(std::uint32_t width, std::uint32_t height) {
  std::string png = small_png();
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
  };
  put32(16, width);
  put32(20, height);
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 12; i < 29; ++i) {  // chunk type and data of IHDR
    crc ^= static_cast<std::uint8_t>(png[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  put32(29, crc ^ 0xffffffffu);
  return png;
}

}  // namespace gr::testing
