#pragma once
// Where a new item goes: the point nearest the canvas centre at which its rectangle lies inside
// the canvas and covers none of the items already there (their turned and scaled outlines, as
// upright bounding boxes). When every such point is covered, the one covered least. So item after
// item added lands beside the last, never invisibly on top of it.
#include <vector>

#include "editor/Composition.h"

namespace gr {

struct PlacementBox {
  Vec2 min, max;  // canvas units, centre origin
};

// The upright box around an item's rectangle (centred pivot) turned and scaled as it is.
PlacementBox item_box(const ComposedItem& item);

// The anchored position (canvas centre origin) for a new item of `size` on a canvas of
// `canvas` units among `taken`.
Vec2 place_item(Vec2 size, Vec2 canvas, const std::vector<PlacementBox>& taken);

}  // namespace gr
