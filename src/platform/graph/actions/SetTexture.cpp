/*
 * Hands the texture to the target's RawImage. The cast turns a null asset into a null texture,
 * which is how an unset parameter empties the image.
 */
#include "platform/graph/actions/SetTexture.h"

#include "platform/graph/actions/TargetComponent.h"
#include "platform/ui/RawImage.h"

namespace gr {

void SetTexture::reset() {
  target.use_owner();
  texture = AssetPtr();
}

void SetTexture::on_enter() {
  if (RawImage* image = target_component<RawImage>(*this, target, "RawImage"))
    image->set_texture(std::dynamic_pointer_cast<Texture>(texture.get()));  // the variable holds textures only
  finish();
}

}  // namespace gr
