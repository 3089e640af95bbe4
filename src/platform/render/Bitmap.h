#pragma once
// An RGBA8 picture in memory: straight (not premultiplied) alpha, rows packed, row 0 at the
// BOTTOM (see RenderValues.h). The storage of every texture and render texture.
//
// Dangers: `row()` and `at()` do not check their arguments (hot loops use them); sizes are
// checked once, at construction, against TextureLimits.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/RenderValues.h"

namespace gr {

class Bitmap {
 public:
  Bitmap() = default;
  // Throws RenderError when a side is negative or the size is over TextureLimits.
  Bitmap(int width, int height, Rgba8 fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  Rgba8* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  const Rgba8* row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  Rgba8& at(int x, int y) { return row(y)[x]; }
  Rgba8 at(int x, int y) const { return row(y)[x]; }

  std::span<Rgba8> pixels() { return pixels_; }
  std::span<const Rgba8> pixels() const { return pixels_; }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(pixels_.data()), pixels_.size() * 4};
  }
  std::span<std::uint8_t> bytes() {
    return {reinterpret_cast<std::uint8_t*>(pixels_.data()), pixels_.size() * 4};
  }

  void fill(Rgba8 colour);
  // Fills the part of `area` that lies inside the picture.
  void fill_rect(RectI area, Rgba8 colour);
  // New size, every pixel `fill` (old contents are dropped). Same checks as the constructor.
  void reset(int width, int height, Rgba8 fill = {});

  // RGBA bytes with the TOP row first (PNG, video frames, FrameSink).
  std::vector<std::uint8_t> top_down_bytes() const;
  // From RGBA bytes with the top row first; `stride` is the bytes per source row (0: width × 4).
  static Bitmap from_top_down(const std::uint8_t* rgba, int width, int height, std::size_t stride = 0);

  friend bool operator==(const Bitmap& a, const Bitmap& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgba8> pixels_;
};

}  // namespace gr
