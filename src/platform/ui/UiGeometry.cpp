/*
 * Answers hit questions in three steps that build on each other: intersect a ray with the
 * element's plane, convert the hit to local units, compare it with the rectangle. A miss in the
 * first step passes through the others as nothing or false.
 */
#include "platform/ui/UiGeometry.h"

#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"

namespace gr {
namespace {
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
}  // namespace

std::optional<Vec3> screen_point_to_world_in_rect(const Transform& rect, Vec2 screen, const Camera* camera) {
  const Mat4 m = rect.local_to_world();
  const Vec3 origin = m.transform_point({0, 0, 0});
  // The normal isn't scaled to length 1: its length cancels in t, and an element scaled to zero
  // gives a zero normal, which the denom test catches.
  const Vec3 normal = cross(m.transform_vector({1, 0, 0}), m.transform_vector({0, 1, 0}));
  Ray ray{{screen.x, screen.y, 0}, {0, 0, 1}};
  if (camera) ray = camera->pixel_to_ray(screen);
  const float denom = dot(normal, ray.direction);
  if (std::abs(denom) < 1e-12f) return std::nullopt;  // parallel (or a zero-size element)
  const float t = dot(normal, origin - ray.origin) / denom;
  // Without a camera a negative t is kept, so an overlay element at z = -3 is still hit.
  if (camera && t < 0) return std::nullopt;  // behind the camera
  return ray.origin + ray.direction * t;
}

std::optional<Vec2> screen_point_to_local_in_rect(const Transform& rect, Vec2 screen, const Camera* camera) {
  const auto world = screen_point_to_world_in_rect(rect, screen, camera);
  if (!world) return std::nullopt;
  const Vec3 local = rect.world_to_local().transform_point(*world);
  return Vec2{local.x, local.y};
}

bool rect_contains_screen_point(const Transform& rect, Vec2 screen, const Camera* camera) {
  const auto p = screen_point_to_local_in_rect(rect, screen, camera);
  if (!p) return false;
  const Transform::Rect r = rect.local_rect();
  // The low edges count as inside and the high ones don't, so a point on the border between two
  // touching elements hits one of them.
  return p->x >= r.x && p->x < r.x + r.width && p->y >= r.y && p->y < r.y + r.height;
}

}  // namespace gr
