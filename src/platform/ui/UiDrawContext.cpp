/*
 * Maps UI rectangles to target pixels and forwards finished quads to the draw list. A graphic
 * first asks local_to_target for its map, skips drawing if there is none, and then submits quads
 * that carry it.
 */
#include "platform/ui/UiDrawContext.h"

#include "platform/render/Camera.h"

namespace gr {

UiDrawContext::UiDrawContext(DrawList& list, const RenderTexture& target, Camera* camera)
    : list_(list), target_(target), camera_(camera) {}

std::optional<Affine2> UiDrawContext::local_to_target(const Transform& transform, const RectF& rect) const {
  const Mat4 m = transform.local_to_world();
  const Vec3 w00 = m.transform_point({rect.x, rect.y, 0});
  const Vec3 w10 = m.transform_point({rect.x + rect.width, rect.y, 0});
  const Vec3 w01 = m.transform_point({rect.x, rect.y + rect.height, 0});
  if (!camera_) return Affine2::from_corners(rect, {w00.x, w00.y}, {w10.x, w10.y}, {w01.x, w01.y});
  const int w = target_.width(), h = target_.height();
  // Three corners determine an affine map; the fourth is projected only so that a rectangle with
  // just this corner out of the camera's view is refused too.
  const Vec3 w11 = m.transform_point({rect.x + rect.width, rect.y + rect.height, 0});
  const auto p00 = camera_->world_to_pixel(w00, w, h), p10 = camera_->world_to_pixel(w10, w, h),
             p01 = camera_->world_to_pixel(w01, w, h), p11 = camera_->world_to_pixel(w11, w, h);
  if (!p00 || !p10 || !p01 || !p11) return std::nullopt;
  return Affine2::from_corners(rect, {p00->x, p00->y}, {p10->x, p10->y}, {p01->x, p01->y});
}

void UiDrawContext::draw(QuadDraw quad, const Material* material, const ContentVersion* source) {
  // The quad is a by-value copy, so setting the material leaves the caller's quad unchanged.
  quad.material = material;
  list_.add(quad, source);
}

}  // namespace gr
