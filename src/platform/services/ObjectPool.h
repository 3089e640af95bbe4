#pragma once
// The object pool: live copies of templates, handed out and taken back so that items made and
// removed often are reused instead of rebuilt.
//
// spawn(template, position, rotation, parent) returns an active copy placed at that world
// position and rotation (Euler degrees) under `parent` (none: a root of the scene). A copy that was
// handed back earlier is handed out again before a new one is made, and it keeps everything it had
// when it came back (scale, texts, pictures, children): only its parent, position, rotation and
// active flag change. A template the pool has not seen before gets a store of its own.
//
// despawn(copy, delay) deactivates the copy after `delay` seconds of engine time (at once for 0)
// and keeps it for reuse; an object that the pool did not hand out is destroyed instead. Copies
// that are destroyed meanwhile (with their parent, say) simply drop out of the store.
// Main thread only; installed by the session, reached with `engine.service<ObjectPool>()`.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/engine/Handles.h"
#include "platform/engine/Math.h"
#include "platform/engine/Value.h"

namespace gr {

class Engine;
class GameObject;

class ObjectPool {
 public:
  explicit ObjectPool(Engine& engine);

  // nullptr, with an error in the log, when `item_template` is null.
  GameObject* spawn(const GameObject* item_template, Vec3 position, Vec3 rotation, GameObject* parent);
  void despawn(GameObject& object, double delay_seconds = 0);

  // True for a copy that is out (spawned and not handed back).
  bool is_spawned(const GameObject& object) const;
  // Copies of `item_template` waiting for reuse.
  std::size_t idle_count(const GameObject& item_template) const;

 private:
  struct Store {
    std::vector<ObjectHandle> idle;  // oldest first
  };
  struct Copy {
    ObjectId item_template = 0;
    bool out = false;
  };
  void take_back(ObjectId copy_id);

  Engine& engine_;
  std::uint64_t owner_id_;  // owns the delayed hand-backs
  std::unordered_map<ObjectId, Store> stores_;  // by template
  std::unordered_map<ObjectId, Copy> copies_;   // every copy the pool made, by id
};

}  // namespace gr
