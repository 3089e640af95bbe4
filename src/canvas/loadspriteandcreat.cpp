/*
 * Builds the tiles once per component, in a routine started by the first enable. Each asset gets
 * its own template copy, which stays only if the asset is a sprite.
 */
#include "canvas/loadspriteandcreat.h"

#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectCopy.h"
#include "platform/render/ResourceFolders.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace gr {

void loadspriteandcreat::on_enable() {
  if (ran_) return;
  // Set before the routine starts, so that disabling and enabling the object again does not add a
  // second set of tiles.
  ran_ = true;
  start_routine(make_tiles());
}

Routine loadspriteandcreat::make_tiles() {
  co_await end_of_frame();
  const std::vector<AssetPtr> assets = engine().service<ResourceFolders>().load_all(folder);
  for (const AssetPtr& asset : assets) {
    if (!asset) continue;
    GameObject& tile = instantiate(*tile_template, &game_object());
    Image* image = tile.get_component<Image>();
    if (!image)
      throw std::runtime_error("tileTemplate '" + tile_template->path() + "' has no image on its root object");
    // The cast gives null for an asset that is not a sprite; such a copy is destroyed before the
    // label check, so it needs no label.
    image->sprite = std::dynamic_pointer_cast<Sprite>(asset);
    if (!image->sprite) {
      engine().destroy(tile);
      continue;
    }
    Text* label = tile.get_component_in_children<Text>();
    if (!label)
      throw std::runtime_error("tileTemplate '" + tile_template->path() + "' has no text label for the name of " +
                               asset->name);
    label->text = image->sprite->texture()->name;
  }
}

}  // namespace gr
