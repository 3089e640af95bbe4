/*
 * Walks the children in order with a running offset from the top edge, so a skipped child leaves
 * no gap.
 */
#include "platform/ui/VerticalLayout.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace gr {

void VerticalLayout::arrange() {
  float top = padding;
  for (GameObject* child : game_object().children()) {
    if (!child->active_self() || !child->transform().is_rect()) continue;
    RectLayout& rect = child->transform().rect();
    rect.anchor_min = {0.5f, 1};
    rect.anchor_max = {0.5f, 1};
    rect.pivot = {0.5f, 1};
    // With padding 10, spacing 8 and rows 40 high, the first two land at -10 and -58.
    rect.anchored_position = {0, -top};
    top += rect.size_delta.y + spacing;
  }
}

}  // namespace gr
