/*
 * Filters a camera's picture through a shader and draws it into a raw image's texture. `start()`
 * may switch the component off on a device that cannot do this; afterwards `update()` keeps the
 * amount in range and `on_render_image()` uses it, with a material that `material()` makes lazily
 * and `on_disable()` drops.
 */
#include "recording/TestRenderImage.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/ui/RawImage.h"

namespace gr {

void TestRenderImage::start() {
  const GraphicsDevice& device = service<GraphicsDevice>();
  if (!device.supports_image_effects()) {
    set_enabled(false);
    return;
  }
  if (current_shader && !device.supports_shader(*current_shader)) set_enabled(false);
  if (Camera* camera = game_object().get_component<Camera>(); camera && current_shader) camera->render_with_shader(current_shader);
}

void TestRenderImage::update() { gray_scale_amount = std::clamp(gray_scale_amount, 0.0f, 1.0f); }

Material& TestRenderImage::material() {
  // The shader is read only here, so a shader assigned later has no effect until the material has
  // been dropped by a disable.
  if (!curMaterial) curMaterial = Material::create(current_shader);
  return *curMaterial;
}

void TestRenderImage::on_render_image(RenderTexture& source, RenderTexture& destination) {
  // Leaving here also keeps `material()` from being asked for a material without a shader.
  if (!current_shader) {
    Graphics::blit(source, destination);
    return;
  }
  Material& grey = material();
  grey.set_float("_LuminosityAmount", gray_scale_amount);
  RawImage* output = output_image->get_component<RawImage>();
  if (!output) throw std::runtime_error("TestRenderImage: outputIMG has no RawImage to draw into");
  if (!output->texture) throw std::runtime_error("TestRenderImage: the RawImage on outputIMG has no texture to draw into");
  Graphics::blit(source, *output->texture, &grey);
}

void TestRenderImage::on_disable() { curMaterial.reset(); }

}  // namespace gr
