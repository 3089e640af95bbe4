/*
 * Finds a label at or below the resolved object, hands it the font and finishes; both throws leave
 * before finish().
 */
#include "text/setfontUgui.h"

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace gr {

void setfontUgui::reset() {
  onerwww.use_owner();
  fontfff = AssetPtr();
}

Text* setfontUgui::find_label(GameObject& object) {
  // An inactive object ends the search for its whole subtree, so labels below it are not reached.
  if (!object.active_in_hierarchy()) return nullptr;
  if (Text* text = object.get_component<Text>()) return text;
  for (GameObject* child : object.children())
    if (Text* text = find_label(*child)) return text;
  return nullptr;
}

void setfontUgui::on_enter() {
  GameObject* target = resolve(onerwww);
  if (!target) throw std::runtime_error("cannot style a text: onerwww names no object (or it is gone)");
  if (Text* label = find_label(*target)) {
    const AssetPtr asset = fontfff.get();
    auto font = std::dynamic_pointer_cast<Font>(asset);
    // A null asset passes: only one that is set but is no Font throws.
    if (asset && !font)
      throw std::runtime_error("invalid cast: fontfff holds the " + std::string(asset->asset_kind()) + " '" +
                               asset->name + "', not a font");
    label->font = std::move(font);
  }
  finish();
}

}  // namespace gr
