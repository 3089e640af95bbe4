#pragma once
// Graph action `poolCreat`: takes a copy of an item template from the object pool.
//
// On entering its state it asks the pool for a copy of `itemTemplate` at the world position `pos`,
// unrotated and without a parent (a root of the scene), stores the copy in `gObject`, and finishes
// one frame later. Placing the copy into the canvas and filling it in are up to the graph's next
// states; a copy handed back earlier comes again with the content it had then. An empty template
// gets no copy: the pool logs an error, `gObject` is set to none, and the action still finishes a
// frame later. `rot` must be bound to a variable, but the copy is not rotated by it.
//
// Parameters, in order: gObject (scene object, output), itemTemplate (scene object), pos
// (vector3), rot (vector3).
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class poolCreat : public Action {
 public:
  ObjectParam spawned;
  ObjectParam item_template;
  Vec3Param position;
  Vec3Param rotation;

  void reset() override;
  std::string check() const override;
  void on_enter() override;

 private:
  Routine spawn();
};

}  // namespace gr
