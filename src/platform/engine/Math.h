#pragma once
// Small vector and matrix types for transforms and drawing. Matrices are column-major 4x4 and act
// on column vectors (p' = M * p). Angles in the public API are degrees, as scene files write them.
#include <array>
#include <cmath>

namespace gr {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
};

// Linear RGBA in 0..1 (no colour management: values map straight to 8-bit channels).
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color a, Color b) = default;
};

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

struct Mat4 {
  // m[column][row]
  std::array<std::array<float, 4>, 4> m{};

  static Mat4 identity() {
    Mat4 r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
  }
  static Mat4 translation(Vec3 t) {
    Mat4 r = identity();
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
  }
  static Mat4 scaling(Vec3 s) {
    Mat4 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    r.m[3][3] = 1;
    return r;
  }
  static Mat4 rotation_x(float deg) {
    const float c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
    Mat4 r = identity();
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
  }
  static Mat4 rotation_y(float deg) {
    const float c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
    Mat4 r = identity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
  }
  static Mat4 rotation_z(float deg) {
    const float c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
    Mat4 r = identity();
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
  }
  // Euler angles applied Z first, then X, then Y (the usual order of scene editors).
  static Mat4 rotation_euler(Vec3 deg) { return rotation_y(deg.y) * rotation_x(deg.x) * rotation_z(deg.z); }
  static Mat4 trs(Vec3 t, Vec3 euler_deg, Vec3 s) {
    return translation(t) * rotation_euler(euler_deg) * scaling(s);
  }

  friend Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float v = 0;
        for (int k = 0; k < 4; ++k) v += a.m[k][row] * b.m[c][k];
        r.m[c][row] = v;
      }
    return r;
  }
  Vec3 transform_point(Vec3 p) const {
    const float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
    const float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
    const float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
    const float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
    if (w != 0 && w != 1) return {x / w, y / w, z / w};
    return {x, y, z};
  }
  Vec3 transform_vector(Vec3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
  }
  // The transpose: the inverse of a pure rotation.
  Mat4 transposed() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) r.m[c][row] = m[row][c];
    return r;
  }
  // General inverse; returns identity for a singular matrix (a zero scale), which callers treat
  // as "nothing maps back".
  Mat4 inverse() const;
};

// The Euler degrees (as rotation_euler takes them, each in [0, 360)) of a pure rotation matrix.
Vec3 euler_from_rotation(const Mat4& rotation);

}  // namespace gr
