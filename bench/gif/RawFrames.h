#pragma once
// The frames of a raw RGBA file (top row first, as ffmpeg's rawvideo rgba writes them), as GIF
// frames (bottom row first). An unreadable file or one that is not a whole number of frames gives
// std::nullopt and the reason.
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "recording/gif/GifFrame.h"

namespace gr::bench {

inline std::optional<std::vector<GifFrame>> read_raw_frames(const std::string& path, int width, int height,
                                                            std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot read " + path;
    return std::nullopt;
  }
  const std::vector<char> raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const std::size_t frame_bytes = w * h * 4;
  if (raw.empty() || raw.size() % frame_bytes != 0) {
    why = "INPUT is not a whole number of frames";
    return std::nullopt;
  }
  std::vector<GifFrame> frames;
  for (std::size_t off = 0; off < raw.size(); off += frame_bytes) {
    GifFrame f{width, height, std::vector<Color32>(w * h)};
    for (std::size_t y = 0; y < h; ++y)
      std::memcpy(f.pixels.data() + (h - 1 - y) * w, raw.data() + off + y * w * 4, w * 4);
    frames.push_back(std::move(f));
  }
  return frames;
}

}  // namespace gr::bench
