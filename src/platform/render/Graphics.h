#pragma once
// Texture-to-texture work: blits (scaled, optionally through a material) and same-size copies.
// Any texture can be a destination here (the renderer is software), also a Texture2D.
//
// A blit whose source is its destination works (it goes through a copy); RGB24 destinations stay
// opaque.
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace gr {

class Graphics {
 public:
  // Draws `source` over the whole of `destination`, scaled with bilinear sampling (or the source's
  // point filter), replacing the destination's pixels; through `material` when given.
  static void blit(const Texture& source, Texture& destination, const Material* material = nullptr);
  // Copies every pixel of a texture of the same size. Throws RenderError naming both sizes when
  // they differ.
  static void copy_texture(const Texture& source, Texture& destination);
};

}  // namespace gr
