#pragma once
// What a Graphic needs to draw itself: the target picture, the map from world units to target
// pixels (a camera's projection, or the identity for overlay canvases, whose world units are
// screen pixels), and the replacement shader of the render, if any.
#include <optional>

#include "platform/engine/Transform.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Material.h"
#include "platform/render/Rasterizer.h"

namespace gr {

class Camera;

class UiDrawContext {
 public:
  UiDrawContext(Bitmap& target, Camera* camera, const ShaderPtr& replacement);

  Bitmap& target() { return target_; }
  Camera* camera() const { return camera_; }

  // The affine map from `rect` (in the local units of `transform`) to target pixels, or nothing
  // when the rectangle lies (partly) behind the camera.
  std::optional<Affine2> local_to_target(const Transform& transform, const RectF& rect) const;

  // Draws `quad` with the graphic's material — or the render's replacement shader, which wins.
  void draw(QuadDraw quad, const Material* material);

 private:
  Bitmap& target_;
  Camera* camera_;
  std::optional<Material> replacement_;
};

}  // namespace gr
