#pragma once
// A camera: renders what it sees into its target texture, or into the screen when it has none.
//
// Each frame (engine phase 7, through the RenderPipeline) every active camera renders in order of
// `depth` (then creation): it clears its target (unless `clearFlags` is Nothing), the render
// layers draw into it (the UI draws the world-space canvases in front of the camera), and then
// the components on the camera's object get on_post_render(camera) and
// on_render_image(source, destination). When those hooks run, the target ALREADY holds this
// frame's picture: `destination` is the target itself (the screen's framebuffer for a screen
// camera), so a hook that writes nothing leaves the rendered picture in place, and a hook that
// copies the target elsewhere copies this frame. `source` is a temporary copy of the target when a
// component on the object reads it (ReadsRenderImage.h), else the target itself.
//
// View space: the camera looks along its local +z, local +y is up. Orthographic cameras see
// 2 × `orthographicSize` world units from bottom to top (the default, 360, shows a 720-unit
// canvas at one unit a pixel on a 720-pixel target); perspective ones `fieldOfView` degrees.
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

namespace gr {

enum class CameraClearFlags { SolidColor = 0, Nothing = 1 };

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};

class Camera : public Component {
 public:
  RenderTexturePtr target_texture;
  Color background_color{0, 0, 0, 1};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  float depth = 0;
  bool orthographic = true;
  float orthographic_size = 360;
  float field_of_view = 60;
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000;
  // The layers this camera draws (bit n: layer n, ObjectLayers.h); every layer by default. Into a
  // capture texture (RenderTexture::capture) the editor-only layer is left out as well.
  int culling_mask = -1;

  // The mask a render into `target` uses: cullingMask, less the editor-only layer for a capture.
  int layers_drawn_into(const RenderTexture& target) const;

  CameraClearFlags get_clear_flags() const { return clearFlags; }
  // Throws ValueError for a value outside the enum (scene data gives ints).
  void set_clear_flags(CameraClearFlags flags);


  // What the camera draws into: its target texture, else the screen's framebuffer.
  RenderTexture& render_target() const;
  int pixel_width() const { return render_target().width(); }
  int pixel_height() const { return render_target().height(); }
  float aspect() const;

  // Renders now, outside the frame's order (the after-render hooks run as well).
  void render();
  // Renders once now with every graphic drawn through `shader` instead of its own material.
  // `replacement_tag` is accepted for scene data and not used: every graphic is replaced.
  void render_with_shader(const ShaderPtr& shader, const std::string& replacement_tag = {});

  // World point -> target pixel (x, y from the bottom-left) and view depth; nothing when the point
  // lies behind the near plane.
  std::optional<Vec3> world_to_pixel(Vec3 world) const;
  std::optional<Vec3> world_to_pixel(Vec3 world, int target_width, int target_height) const;
  // The ray through a target pixel (screen pixels for a screen camera).
  Ray pixel_to_ray(Vec2 pixel) const;
};

}  // namespace gr
