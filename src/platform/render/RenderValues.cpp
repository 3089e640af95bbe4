/*
 * Size checks and 2D affine arithmetic for the renderer. The maps use column vectors, so a product
 * applies its right-hand map first.
 */
#include "platform/render/RenderValues.h"

namespace gr {

std::string TextureLimits::check(std::int64_t width, std::int64_t height) {
  const std::string size = std::to_string(width) + " × " + std::to_string(height);
  if (width < 0 || height < 0) return size + " has a negative side";
  if (width > kMaxSide || height > kMaxSide)
    return size + " has a side over the limit of " + std::to_string(kMaxSide) + " pixels";
  // Both sides are at most 16384 here, so the 64-bit product can't overflow. 10000 × 10000 just
  // passes; 16384 × 16384 does not. A side of 0 passes too.
  if (width * height > kMaxPixels)
    return size + " is over the limit of " + std::to_string(kMaxPixels) + " pixels";
  return {};
}

Affine2 Affine2::inverse() const {
  const float det = determinant();
  if (det == 0 || !std::isfinite(det)) return {0, 0, 0, 0, 0, 0};
  const float inv = 1.0f / det;
  Affine2 r;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  // Undoes the translation through the inverted linear part: scale 2 with e = 10 gives scale 0.5
  // with e = -5, so 3 goes to 16 and back to 3.
  r.e = -(r.a * e + r.c * f);
  r.f = -(r.b * e + r.d * f);
  return r;
}

Affine2 Affine2::from_corners(const RectF& rect, Vec2 p00, Vec2 p10, Vec2 p01) {
  // Columns: the images of the rect's unit steps; then move the rect's origin onto p00.
  Affine2 m;
  // A zero side divides by 1 instead, and its column is zeroed below, so no infinity or NaN arises
  // from it.
  const float w = rect.width == 0 ? 1 : rect.width;
  const float h = rect.height == 0 ? 1 : rect.height;
  m.a = (p10.x - p00.x) / w;
  m.b = (p10.y - p00.y) / w;
  m.c = (p01.x - p00.x) / h;
  m.d = (p01.y - p00.y) / h;
  if (rect.width == 0) m.a = m.b = 0;
  if (rect.height == 0) m.c = m.d = 0;
  // With x = 2, width 4, p00.x = 10, p10.x = 18 and no skew, m.a is 2 and m.e is 6: 2 maps to 10
  // and 6 to 18.
  m.e = p00.x - (m.a * rect.x + m.c * rect.y);
  m.f = p00.y - (m.b * rect.x + m.d * rect.y);
  return m;
}

Affine2 operator*(const Affine2& l, const Affine2& r) {
  Affine2 o;
  o.a = l.a * r.a + l.c * r.b;
  o.b = l.b * r.a + l.d * r.b;
  o.c = l.a * r.c + l.c * r.d;
  o.d = l.b * r.c + l.d * r.d;
  o.e = l.a * r.e + l.c * r.f + l.e;
  o.f = l.b * r.e + l.d * r.f + l.f;
  return o;
}

}  // namespace gr
