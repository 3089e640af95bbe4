/*
 * Sends the camera's picture through a grey shader into a UI texture. `start` checks the device,
 * `update` keeps the amount in range, and `on_render_image` draws with a material that `material`
 * makes on demand and `on_disable` drops.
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
  // Unlike the check above this does not return, so the camera call below still runs for a shader
  // that was refused.
  if (curShader && !device.supports_shader(*curShader)) set_enabled(false);
  if (Camera* camera = game_object().get_component<Camera>(); camera && curShader) camera->render_with_shader(curShader);
}

void TestRenderImage::update() { grayScaleAmount = std::clamp(grayScaleAmount, 0.0f, 1.0f); }

Material& TestRenderImage::material() {
  // The reference returned stays valid until `on_disable` resets the pointer.
  if (!curMaterial) curMaterial = Material::create(curShader);
  return *curMaterial;
}

void TestRenderImage::on_render_image(RenderTexture& source, RenderTexture& destination) {
  if (!curShader) {
    Graphics::blit(source, destination);
    return;
  }
  Material& grey = material();
  grey.set_float("_LuminosityAmount", grayScaleAmount);
  RawImage* output = outputIMG->get_component<RawImage>();
  // Both targets are looked up again at each render, so the image or its texture may be swapped
  // while running.
  if (!output) throw std::runtime_error("TestRenderImage: outputIMG has no RawImage to draw into");
  if (!output->texture) throw std::runtime_error("TestRenderImage: the RawImage on outputIMG has no texture to draw into");
  Graphics::blit(source, *output->texture, &grey);
}

void TestRenderImage::on_disable() { curMaterial.reset(); }

}  // namespace gr
