/*
 * Puts an asset into the target's Image, choosing by its run-time type: a sprite is used directly,
 * a texture is wrapped in a sprite that covers it whole.
 */
#include "platform/graph/actions/SetSprite.h"

#include "platform/graph/actions/TargetComponent.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

namespace gr {

void SetSprite::reset() {
  target.use_owner();
  sprite = AssetPtr();
}

void SetSprite::on_enter() {
  if (Image* image = target_component<Image>(*this, target, "Image")) {
    const AssetPtr asset = sprite.get();
    // Tested before the casts: a null asset would fail both of them and reach the warning, which
    // reads the asset's kind and name.
    if (!asset) {
      image->sprite = nullptr;
    } else if (auto as_sprite = std::dynamic_pointer_cast<Sprite>(asset)) {
      image->sprite = std::move(as_sprite);
    } else if (auto as_texture = std::dynamic_pointer_cast<Texture>(asset)) {
      image->sprite = Sprite::whole(std::move(as_texture));
    } else {
      Log::warning(describe() + ": the " + std::string(asset->asset_kind()) + " '" + asset->name +
                   "' is neither a sprite nor a texture");
    }
  }
  finish();
}

}  // namespace gr
