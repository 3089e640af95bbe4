/*
 * Tints the graphic that target_component finds on the target; with none, that helper has already
 * logged the warning and the action just finishes.
 */
#include "platform/graph/actions/SetColor.h"

#include "platform/graph/actions/TargetComponent.h"
#include "platform/ui/Graphic.h"

namespace gr {

void SetColor::reset() {
  target.use_owner();
  color = Color{1, 1, 1, 1};
}

void SetColor::on_enter() {
  if (Graphic* graphic = target_component<Graphic>(*this, target, "graphic (Image, RawImage or Text)"))
    graphic->set_color(color.get());
  finish();
}

}  // namespace gr
