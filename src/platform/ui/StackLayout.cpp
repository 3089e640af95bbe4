/*
 * Walks the children once with a running offset, pinning anchors and pivot to the leading edge so
 * that the offset alone places each child.
 */
#include "platform/ui/StackLayout.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace gr {

void StackLayout::arrange() {
  float offset = padding;
  for (GameObject* child : game_object().children()) {
    if (!child->active_self() || !child->transform().is_rect()) continue;
    RectLayout& rect = child->transform().rect();
    if (horizontal) {
      rect.anchor_min = rect.anchor_max = {0, 0.5f};
      rect.pivot = {0, 0.5f};
      rect.anchored_position = {offset, 0};
      offset += rect.size_delta.x + spacing;
    } else {
      rect.anchor_min = rect.anchor_max = {0.5f, 1};
      rect.pivot = {0.5f, 1};
      // Negative because y points up: with padding 4, spacing 8 and a first child 20 high, the
      // second sits at -32.
      rect.anchored_position = {0, -offset};
      offset += rect.size_delta.y + spacing;
    }
  }
}

}  // namespace gr
