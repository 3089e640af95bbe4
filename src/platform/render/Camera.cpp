/*
 * Converts between world points and target pixels, and passes renders on to the RenderPipeline
 * service. Both conversions go through view space and through coordinates that run from -1 to 1
 * across the target, with 0 at its centre. Unless the caller gives a size, it is read from
 * render_target() at each call, so a new target texture counts from the next call on.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectLayers.h"
#include "platform/render/EnumValue.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/RenderServices.h"
#include "platform/render/Screen.h"

namespace gr {

int Camera::layers_drawn_into(const RenderTexture& target) const {
  return target.capture ? culling_mask & ~layer_bit(kEditorOnlyLayer) : culling_mask;
}


void Camera::set_clear_flags(CameraClearFlags flags) {
  clearFlags = checked_enum(flags, 2, "0 (solid colour) or 1 (nothing)");
}

RenderTexture& Camera::render_target() const {
  if (target_texture) return *target_texture;
  return *service<Screen>().framebuffer();
}

float Camera::aspect() const {
  const RenderTexture& t = render_target();
  // A target without height gives 1, which avoids a division by zero.
  return t.height() > 0 ? static_cast<float>(t.width()) / static_cast<float>(t.height()) : 1.0f;
}

void Camera::render() { service<RenderPipeline>().render_camera(*this, nullptr); }

void Camera::render_with_shader(const ShaderPtr& shader, const std::string& replacement_tag) {
  (void)replacement_tag;
  service<RenderPipeline>().render_camera(*this, shader);
}

std::optional<Vec3> Camera::world_to_pixel(Vec3 world) const {
  const RenderTexture& t = render_target();
  return world_to_pixel(world, t.width(), t.height());
}

std::optional<Vec3> Camera::world_to_pixel(Vec3 world, int w, int h) const {
  const Vec3 v = transform().world_to_local().transform_point(world);
  // Points beyond the far plane give nothing too, while points exactly on either plane pass.
  if (v.z < near_clip_plane || v.z > far_clip_plane) return std::nullopt;
  const float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  float nx, ny;
  if (orthographic) {
    const float size = orthographic_size == 0 ? 1e-6f : orthographic_size;
    nx = v.x / (size * aspect);
    ny = v.y / size;
  } else {
    // At 60 degrees f is about 1.732, so a point 10 units ahead and 5.77 up gets ny = 1, the top
    // edge.
    const float f = 1.0f / std::tan(field_of_view * 0.5f * kDegToRad);
    nx = v.x * f / aspect / v.z;
    ny = v.y * f / v.z;
  }
  // With size 360 on a 1280 x 720 target, an orthographic v.x of 320 gives nx = 0.5 and pixel x =
  // 960.
  return Vec3{(nx + 1) * 0.5f * static_cast<float>(w), (ny + 1) * 0.5f * static_cast<float>(h), v.z};
}

Ray Camera::pixel_to_ray(Vec2 pixel) const {
  const RenderTexture& t = render_target();
  const float w = static_cast<float>(t.width()), h = static_cast<float>(t.height());
  const float a = h > 0 ? w / h : 1.0f;
  const float nx = w > 0 ? pixel.x / w * 2 - 1 : 0;
  const float ny = h > 0 ? pixel.y / h * 2 - 1 : 0;
  const Mat4 m = transform().local_to_world();
  Ray r;
  Vec3 dir_local;
  if (orthographic) {
    // Orthographic rays run parallel, so the pixel moves the origin and not the direction.
    r.origin = m.transform_point({nx * orthographic_size * a, ny * orthographic_size, 0});
    dir_local = {0, 0, 1};
  } else {
    const float tan_half = std::tan(field_of_view * 0.5f * kDegToRad);
    r.origin = m.transform_point({0, 0, 0});
    dir_local = {nx * tan_half * a, ny * tan_half, 1};
  }
  Vec3 d = m.transform_vector(dir_local);
  // Normalized after the transform, because a scaled camera object changes the vector's length.
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  r.direction = len > 0 ? d * (1.0f / len) : Vec3{0, 0, 1};
  return r;
}

}  // namespace gr
