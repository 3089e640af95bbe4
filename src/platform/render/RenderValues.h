#pragma once
// Small value types of the software renderer: 8-bit pixels, integer and float rectangles, the
// 2D affine map of a drawn quad, sampling and blending modes, size limits and the error type.
//
// Pixel coordinates: x to the right, y UP, row 0 is the BOTTOM row of a picture (as read-back
// returns it). A pixel (x, y) covers [x, x+1) × [y, y+1); its centre is (x + 0.5, y + 0.5).
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/engine/Math.h"

namespace gr {

// Thrown for invalid sizes, unreadable or unwritable files and other render failures; the
// message names the input and what is wrong.
struct RenderError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Largest picture the renderer and the decoders accept: 16384 pixels a side, 100 million pixels.
struct TextureLimits {
  static constexpr int kMaxSide = 16384;
  static constexpr std::int64_t kMaxPixels = 100'000'000;
  // Empty when w × h is acceptable, else the reason ("16385 × 10 is wider than ...").
  static std::string check(std::int64_t width, std::int64_t height);
};

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(Rgba8, Rgba8) = default;
};

// 0..1 floats to 8 bits, rounded and clamped.
inline std::uint8_t to_byte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}
inline Rgba8 to_rgba8(Color c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}; }
inline Color to_color(Rgba8 p) { return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f}; }

struct RectI {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(RectI, RectI) = default;
};

struct RectF {
  float x = 0, y = 0, width = 0, height = 0;
  float x_max() const { return x + width; }
  float y_max() const { return y + height; }
  friend bool operator==(RectF, RectF) = default;
};

// p' = (a·x + c·y + e, b·x + d·y + f).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  float determinant() const { return a * d - b * c; }
  // The inverse; a singular map (zero scale) gives the zero map, which callers treat as "draws
  // nothing" (they check `determinant()` first).
  Affine2 inverse() const;
  static Affine2 translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  // The map that sends rect's corners (x, y), (x_max, y), (x, y_max) to p00, p10, p01.
  static Affine2 from_corners(const RectF& rect, Vec2 p00, Vec2 p10, Vec2 p01);
  friend Affine2 operator*(const Affine2& l, const Affine2& r);  // l after r
};

enum class FilterMode { Point = 0, Bilinear = 1 };
enum class WrapMode { Clamp = 0, Repeat = 1 };
// SourceOver: the usual "over" compositing (straight alpha in, straight alpha out).
// Replace: the drawn colour replaces the target's (blits).
enum class BlendMode { SourceOver = 0, Replace = 1 };

}  // namespace gr
