/*
 * Works out a track's value at a moment of playback. sample() finds the two keys around the time
 * and turns the position between them into progress, apply_easing() bends that into a weight, and
 * interpolate() blends the two values with it. Nothing is kept between calls, so times may be
 * asked for in any order.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace gr {

float apply_easing(Easing easing, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (easing) {
    case Easing::Linear: return t;
    case Easing::Step: return t < 1 ? 0.0f : 1.0f;
    case Easing::EaseIn: return t * t * t;
    case Easing::EaseOut: {
      const float u = 1 - t;
      return 1 - u * u * u;
    }
    // Slow at both ends: 0.25 gives 0.15625 and 0.5 gives 0.5.
    case Easing::EaseInOut: return t * t * (3 - 2 * t);
  }
  return t;
}

namespace {

Value interpolate(const Value& a, const Value& b, float w) {
  if (a.kind() != b.kind()) return w < 1 ? a : b;
  switch (a.kind()) {
    case ValueKind::Float: return lerp(a.as_float(), b.as_float(), w);
    case ValueKind::Vec2: {
      const Vec2 x = a.as_vec2(), y = b.as_vec2();
      return Vec2{lerp(x.x, y.x, w), lerp(x.y, y.y, w)};
    }
    case ValueKind::Vec3: {
      const Vec3 x = a.as_vec3(), y = b.as_vec3();
      return Vec3{lerp(x.x, y.x, w), lerp(x.y, y.y, w), lerp(x.z, y.z, w)};
    }
    case ValueKind::Color: {
      const Color x = a.as_color(), y = b.as_color();
      return Color{lerp(x.r, y.r, w), lerp(x.g, y.g, w), lerp(x.b, y.b, w), lerp(x.a, y.a, w)};
    }
    default: return w < 1 ? a : b;  // discrete kinds step at the key
  }
}

}  // namespace

Value AnimationTrack::sample(double time) const {
  if (keys.empty()) return {};
  if (!(time > keys.front().time)) return keys.front().value;  // also NaN, which finds no key
  if (time >= keys.back().time) return keys.back().value;
  // First key after `time`.
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](double t, const AnimationKey& k) { return t < k.time; });
  // The early returns leave only times strictly between the first and last key, so both neighbours
  // exist.
  const AnimationKey& next = *it;
  const AnimationKey& prev = *(it - 1);
  const double span = next.time - prev.time;
  // Keys at 1 and 3 give 0.25 at time 1.5.
  const float progress = span > 0 ? static_cast<float>((time - prev.time) / span) : 1.0f;
  return interpolate(prev.value, next.value, apply_easing(next.easing, progress));
}

}  // namespace gr
