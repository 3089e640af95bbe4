/*
 * Passes the material on as a raw pointer, null when none is set, to a single blit.
 */
#include "recording/DummyEffect.h"

#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"

namespace gr {

void DummyEffect::on_render_image(RenderTexture& source, RenderTexture& destination) {
  Graphics::blit(source, destination, material.get());
}

}  // namespace gr
