#pragma once
// A UI image that shows a texture as it is (any texture: a decoded picture, a render texture
// such as the capture target), the `uv_rect` part of it, tinted by the colour.
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace gr {

class RawImage : public Graphic {
 public:
  TexturePtr texture;
  RectF uv_rect{0, 0, 1, 1};

  void draw(UiDrawContext& context) override;
  const TexturePtr& get_texture() const { return texture; }
  void set_texture(TexturePtr t) { texture = std::move(t); }
};

}  // namespace gr
