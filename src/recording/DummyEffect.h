#pragma once
// Component `DummyEffect`: after each render of the camera on its object, draws the picture
// through `material` into the camera's destination. Without a material the picture is copied
// unchanged.
#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/ReadsRenderImage.h"

namespace gr {

class DummyEffect : public Component, public ReadsRenderImage {
 public:
  MaterialPtr material;

  void on_render_image(RenderTexture& source, RenderTexture& destination) override;
};

}  // namespace gr
