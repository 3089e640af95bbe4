#pragma once
// What a Graphic needs to say what it draws: the list its quads go into (drawn later by the render
// pipeline, DrawList.h), the target they will be drawn into (its size; its pixels are not touched),
// and the map from world units to target pixels (a camera's projection, or the identity for
// overlay canvases, whose world units are screen pixels).
#include <optional>

#include "platform/engine/Transform.h"
#include "platform/render/ContentVersion.h"
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/RenderTexture.h"

namespace gr {

class Camera;

class UiDrawContext {
 public:
  UiDrawContext(DrawList& list, const RenderTexture& target, Camera* camera);

  const RenderTexture& target() const { return target_; }
  Camera* camera() const { return camera_; }

  // The affine map from `rect` (in the local units of `transform`) to target pixels, or nothing
  // when the rectangle lies (partly) behind the camera.
  std::optional<Affine2> local_to_target(const Transform& transform, const RectF& rect) const;

  // Adds `quad`, drawn with the graphic's material (a render with a replacement shader draws it
  // through that instead). `source` is the content version of the picture it samples (none for
  // a plain colour).
  void draw(QuadDraw quad, const Material* material, const ContentVersion* source);

 private:
  DrawList& list_;
  const RenderTexture& target_;
  Camera* camera_;
};

}  // namespace gr
