/*
 * Works out placement on demand from an object's own fields and its chain of parents. Nothing is
 * cached, so a change to a parent shows at the next read. Setters run the same relations
 * backwards.
 */
#include "platform/engine/Transform.h"

#include "platform/engine/GameObject.h"

namespace gr {

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

Vec2 Transform::rect_size() const {
  if (!rect_) return {0, 0};
  const Transform* p = parent();
  const Vec2 parent_size = (p && p->is_rect()) ? p->rect_size() : Vec2{0, 0};
  // With a parent 200 wide, anchors 0 and 1 and a size_delta of -20 give 180; equal anchors leave
  // size_delta alone.
  return parent_size * (rect_->anchor_max - rect_->anchor_min) + rect_->size_delta;
}

Transform::Rect Transform::local_rect() const {
  const Vec2 size = rect_size();
  const Vec2 pivot = rect_ ? rect_->pivot : Vec2{0.5f, 0.5f};
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// Reads rect_ unchecked once the parent is a rect, so callers test it first. A parent 200 wide
// with pivot 0.5 starts at -100; anchors 0 and 1 with pivot 0.25 give -50.
Vec2 Transform::anchor_reference() const {
  const Transform* p = parent();
  if (!p || !p->is_rect()) return {0, 0};
  const Rect pr = p->local_rect();
  const Vec2 a_min = rect_->anchor_min, a_max = rect_->anchor_max, pv = rect_->pivot;
  const float ax = lerp(a_min.x, a_max.x, pv.x);
  const float ay = lerp(a_min.y, a_max.y, pv.y);
  return {pr.x + ax * pr.width, pr.y + ay * pr.height};
}

Vec3 Transform::local_position() const {
  if (!rect_) return position_;
  const Vec2 ref = anchor_reference();
  return {ref.x + rect_->anchored_position.x, ref.y + rect_->anchored_position.y, position_.z};
}

void Transform::set_local_position(Vec3 p) {
  if (!rect_) {
    position_ = p;
    return;
  }
  const Vec2 ref = anchor_reference();
  rect_->anchored_position = {p.x - ref.x, p.y - ref.y};
  position_.z = p.z;
}

Mat4 Transform::local_matrix() const { return Mat4::trs(local_position(), euler_, scale_); }

Mat4 Transform::local_to_world() const {
  const Transform* p = parent();
  return p ? p->local_to_world() * local_matrix() : local_matrix();
}

Vec3 Transform::position() const { return local_to_world().transform_point({0, 0, 0}); }

void Transform::set_position(Vec3 world) {
  const Transform* p = parent();
  set_local_position(p ? p->world_to_local().transform_point(world) : world);
}

Mat4 Transform::world_rotation() const {
  Mat4 r = Mat4::rotation_euler(euler_);
  // Each parent multiplies from the left, so the root's rotation is applied last.
  for (const Transform* p = parent(); p; p = p->parent()) r = Mat4::rotation_euler(p->euler_) * r;
  return r;
}

Vec3 Transform::world_euler() const { return euler_from_rotation(world_rotation()); }

void Transform::set_world_euler(Vec3 degrees) {
  const Transform* p = parent();
  if (!p) {
    euler_ = degrees;
    return;
  }
  // World rotation is parent times local, so local is the parent's inverse times world; for a pure
  // rotation the transpose is that inverse.
  euler_ = euler_from_rotation(p->world_rotation().transposed() * Mat4::rotation_euler(degrees));
}

}  // namespace gr
