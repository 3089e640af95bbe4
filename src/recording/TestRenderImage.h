#pragma once
// Component `TestRenderImage`: greys the picture its camera has just rendered, by
// `grayScaleAmount` (0: colours kept, 1: fully grey; clamped to 0..1 each frame), through the
// shader `curShader` (its float "_LuminosityAmount"), and draws the result into the current texture
// of the raw image on `outputIMG`. The camera's own picture is left as it was.
//
// When it starts: without image effects on the device it disables itself and does nothing more;
// a shader the device cannot run disables it too (and it goes on). Then the camera on the same
// object renders once with `curShader` as its replacement shader.
// Without a shader, each render is copied from source to destination unchanged and nothing is
// drawn into the raw image. The material is made from the shader at the first render that needs
// it and destroyed when the component is disabled, so re-enabling makes a new one.
#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/render/Material.h"
#include "platform/render/ReadsRenderImage.h"
#include "platform/render/Shader.h"

namespace gr {

class TestRenderImage : public Component, public ReadsRenderImage {
 public:
  ShaderPtr current_shader;
  float gray_scale_amount = 1;
  MaterialPtr curMaterial;
  ObjectHandle output_image;

  void start() override;
  void update() override;
  void on_render_image(RenderTexture& source, RenderTexture& destination) override;
  void on_disable() override;

 private:
  Material& material();
};

}  // namespace gr
