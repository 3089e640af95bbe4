#include "text/setPara.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace gr {

void setPara::reset() {
  label_object.use_owner();
  alignment = left;
}

TextAnchor setPara::anchor_for(typeAlig type) {
  switch (type) {
    case center: return TextAnchor::MiddleCenter;
    case right: return TextAnchor::MiddleRight;
    default: return TextAnchor::MiddleLeft;
  }
}

void setPara::on_enter() {
  // The owner-or-object choice is not consulted: an object in the variable, else the owner.
  GameObject* target = nullptr;
  if (const ObjectRef ref = label_object.object.get()) target = engine().find(ref.id);
  if (!target) target = &owner();
  if (Text* label = target->get_component<Text>()) label->alignment = anchor_for(alignment);
  finish();
}

}  // namespace gr
