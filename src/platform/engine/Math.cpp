/*
 * Inverts a 4x4 matrix by cofactors and recovers Euler degrees from a pure rotation. Both depend
 * on the m[column][row] layout, and the angle formulas also on the Y * X * Z product in
 * `rotation_euler`; a change to either must be carried through here.
 */
#include "platform/engine/Math.h"

#include <algorithm>

namespace gr {

Mat4 Mat4::inverse() const {
  // Cofactor expansion on the flat column-major array.
  float a[16], inv[16];
  // The column comes first, so a translation, m[3][0..2], lands in a[12..14].
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) a[c * 4 + r] = m[c][r];
  // The sixteen sums form the adjugate, already transposed: inv[4] is the cofactor of a[1].
  // Dividing by the determinant is then all that is left.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expansion along the first column, reusing four cofactors. For scaling(2, 3, 4), inv[0] is 12
  // and det is 24, so the result's first entry is 0.5.
  const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // Only an exact zero counts as singular, with no tolerance; an overflowed or NaN determinant
  // also ends here.
  if (det == 0 || !std::isfinite(det)) return identity();
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) r.m[c][row] = inv[c * 4 + row] / det;
  return r;
}

namespace {
float wrap_degrees(float deg) {
  // fmod keeps the sign of its input: -90 stays -90 and becomes 270 below, while 450 gives 90.
  float d = std::fmod(deg, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;  // -1e-8 wraps to 360 in float
  return d == 0 ? 0.0f : d;       // no -0
}
}  // namespace

Vec3 euler_from_rotation(const Mat4& r) {
  // rotation_euler is Ry * Rx * Rz; with M(row, col) = m[col][row] that matrix has
  // M(1,2) = -sin x, M(0,2) = sin y cos x, M(2,2) = cos y cos x, M(1,0) = cos x sin z,
  // M(1,1) = cos x cos z.
  constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
  // Rounding can push the entry slightly past 1, where asin would return NaN.
  const float sin_x = std::clamp(-r.m[2][1], -1.0f, 1.0f);
  const float x = std::asin(sin_x);
  float y, z;
  // At this limit cos x is about 0.001, some 0.06 degrees from vertical. Closer than that, the
  // atan2 arguments below shrink towards rounding noise.
  if (std::abs(sin_x) < 0.9999995f) {
    // asin keeps x within -90..90, so cos x is positive and cancels out of both atan2 calls. A
    // rotation built with x = 120 therefore returns as the equal rotation x = 60, y = 180, z =
    // 180.
    y = std::atan2(r.m[2][0], r.m[2][2]);
    z = std::atan2(r.m[0][1], r.m[1][1]);
  } else {
    // Looking straight up or down: y and z turn about the same axis; put it all in y.
    z = 0;
    // With x at 90 only y - z can be recovered: y = 30 and z = 10 come back as y = 20 and z = 0.
    // At -90 it is the sum, 40.
    y = std::atan2(-r.m[0][2], r.m[0][0]);
  }
  return {wrap_degrees(x * kRadToDeg), wrap_degrees(y * kRadToDeg), wrap_degrees(z * kRadToDeg)};
}

}  // namespace gr
