/*
 * Looks items up by id with a linear scan that gives null when none matches, and gets canvas sizes
 * from aspect_size.
 */
#include "editor/Composition.h"

namespace gr {

const ComposedItem* Composition::find(int id) const {
  for (const ComposedItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

ComposedItem* Composition::find(int id) {
  for (ComposedItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

Vec2 composition_size(Aspect aspect) { return aspect_size(aspect); }

}  // namespace gr
