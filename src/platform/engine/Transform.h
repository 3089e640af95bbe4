#pragma once
// Position, rotation and scale of a scene object relative to its parent, and, for UI elements, a
// rectangle laid out inside the parent's rectangle (anchors, pivot, anchored position, size).
//
// For a rect element the local x/y position is derived from the layout: the pivot sits at the
// anchor reference point (the anchors' rectangle inside the parent, interpolated by the pivot)
// plus `anchored_position`. Writing the local or world position of a rect element moves its
// anchored position by the same amount, so dragging works on both kinds.
#include <optional>

#include "platform/engine/Math.h"

namespace gr {

class GameObject;

struct RectLayout {
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position{};
  Vec2 size_delta{100, 100};
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& game_object() const { return owner_; }
  // Takes the other transform's local position, rotation, scale and rect layout (copies of objects).
  void copy_local_from(const Transform& other) {
    position_ = other.position_;
    euler_ = other.euler_;
    scale_ = other.scale_;
    rect_ = other.rect_;
  }
  Transform* parent() const;

  Vec3 local_position() const;
  void set_local_position(Vec3 p);
  Vec3 local_euler() const { return euler_; }
  void set_local_euler(Vec3 degrees) { euler_ = degrees; }
  // Rotation in world space as Euler degrees (z, then x, then y), each in [0, 360). The parents'
  // rotations count, their scales do not.
  Vec3 world_euler() const;
  // Rotates the object so that its world rotation is `degrees` (the local rotation absorbs the
  // parents' rotations).
  void set_world_euler(Vec3 degrees);
  Vec3 local_scale() const { return scale_; }
  void set_local_scale(Vec3 s) { scale_ = s; }

  Mat4 local_matrix() const;
  Mat4 local_to_world() const;
  Mat4 world_to_local() const { return local_to_world().inverse(); }
  Vec3 position() const;              // world position of the origin (the pivot for rects)
  void set_position(Vec3 world);

  // ---- rect layout (UI elements) -----------------------------------------------------------
  bool is_rect() const { return rect_.has_value(); }
  void make_rect() {
    if (!rect_) rect_ = RectLayout{};
  }
  RectLayout& rect() {
    make_rect();
    return *rect_;
  }
  const RectLayout* rect_if() const { return rect_ ? &*rect_ : nullptr; }
  // Size of this element's rectangle in its own local units.
  Vec2 rect_size() const;
  // The rectangle in local space: x, y of its lower-left corner relative to the pivot, width, height.
  struct Rect {
    float x, y, width, height;
  };
  Rect local_rect() const;

 private:
  Vec2 anchor_reference() const;
  Mat4 world_rotation() const;  // pivot position in the parent's space without anchored offset

  GameObject& owner_;
  Vec3 position_{};  // for rect elements only z is used; x/y come from the layout
  Vec3 euler_{};
  Vec3 scale_{1, 1, 1};
  std::optional<RectLayout> rect_;
};

}  // namespace gr
