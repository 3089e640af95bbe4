#pragma once
// An action parameter naming a scene object that defaults to the object of the graph running the
// action. Action::resolve turns it into the object (or nullptr once a named object is gone).
#include "platform/graph/Param.h"

namespace gr {

class OwnerOrObject {
 public:
  // Back to the default: the graph's own object.
  void use_owner() {
    owner_ = true;
    object = ObjectRef{};
  }
  // Names an object (a constant); binding `object` to a variable also stops using the owner.
  void use_object(ObjectRef ref) {
    owner_ = false;
    object = ref;
  }
  void use_variable(VariablePtr variable) {
    owner_ = false;
    object.bind(std::move(variable));
  }
  bool uses_owner() const { return owner_; }

  ObjectParam object;  // the object when not the owner: a constant or a scene-object variable

 private:
  bool owner_ = true;
};

}  // namespace gr
