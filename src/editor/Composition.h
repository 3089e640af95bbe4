#pragma once
// What a person composed, as plain values: the items back to front, the background and the
// aspect. The editor keeps its undo steps as these, compares them to notice edits made by any
// means (its own operations, the handles, a drag, typed text), writes them to a scene file and
// reads them back.
//
// An item is a text label or a picture on the composition canvas: its rectangle (anchored
// position and size, in canvas units), turn (degrees about the axis facing the viewer), scale,
// colour, its text settings or its picture, and the animation preset it plays when the
// composition is recorded (AnimationPresets.h).
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Sprite.h"
#include "platform/fonts/Font.h"
#include "platform/fonts/TextTypes.h"
#include "recording/Aspect.h"

namespace gr {

enum class ItemKind { Text, Picture };

struct ComposedItem {
  int id = 0;  // the editor's own number; not saved
  ItemKind kind = ItemKind::Text;
  Vec2 position{};
  Vec2 size{400, 120};
  float angle = 0;
  Vec2 scale{1, 1};
  Color color{1, 1, 1, 1};
  // Text items.
  std::string text;
  FontPtr font;
  int font_size = 64;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  float line_spacing = 1;
  // Picture items.
  SpritePtr picture;
  std::string preset;  // "" (none), or a name of AnimationPresets.h
  std::string slot;    // a template's slot name this text item fills; "" when none

  friend bool operator==(const ComposedItem&, const ComposedItem&) = default;
};

struct Composition {
  std::vector<ComposedItem> items;  // back to front
  Color background{0.08f, 0.08f, 0.14f, 1};
  SpritePtr background_picture;
  Aspect aspect = Aspect::Landscape;

  const ComposedItem* find(int id) const;
  ComposedItem* find(int id);
  friend bool operator==(const Composition&, const Composition&) = default;
};

// The canvas size of a composition: 1280 × 720, 720 × 720 or 720 × 1280 (aspect_size).
Vec2 composition_size(Aspect aspect);

}  // namespace gr
