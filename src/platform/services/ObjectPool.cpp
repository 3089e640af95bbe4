/*
 * Two tables work together here: one records each copy by its own id, with the template it came
 * from and whether it is out; the other queues idle handles per template. spawn turns an idle copy
 * into one that is out, or instantiates and registers a new one, and despawn leads, at once or
 * through a delayed routine, to take_back, which reverses that. Ids and handles are stored instead
 * of pointers, so a copy destroyed elsewhere is noticed at the next lookup.
 */
#include "platform/services/ObjectPool.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectCopy.h"

namespace gr {
namespace {

Routine hand_back_later(ObjectPool& pool, ObjectHandle copy, double delay_seconds) {
  co_await seconds(delay_seconds);
  // The copy may be destroyed during the wait, so the handle is resolved only now; the delay of 0
  // sends this call down the immediate path.
  if (GameObject* o = copy.get()) pool.despawn(*o, 0);
}

}  // namespace

ObjectPool::ObjectPool(Engine& engine) : engine_(engine), owner_id_(engine.new_id()) {}

GameObject* ObjectPool::spawn(const GameObject* item_template, Vec3 position, Vec3 rotation, GameObject* parent) {
  if (!item_template) {
    Log::error("ObjectPool: nothing to spawn, the template is empty");
    return nullptr;
  }
  Store& store = stores_[item_template->id()];
  GameObject* copy = nullptr;
  // Handles of destroyed copies are discarded on the way: with idle = [gone, A, B] the first is
  // dropped, A is reused and B stays queued.
  while (!copy && !store.idle.empty()) {
    copy = store.idle.front().get();
    if (copy) copies_[copy->id()].out = true;
    store.idle.erase(store.idle.begin());
  }
  if (copy) {
    copy->set_parent(parent);
  } else {
    std::erase_if(copies_, [this](const auto& entry) { return !engine_.find(entry.first); });  // gone meanwhile
    copy = &instantiate(*item_template, parent, /*wake=*/false);
    copies_[copy->id()] = {item_template->id(), true};
  }
  copy->transform().set_position(position);
  copy->transform().set_world_euler(rotation);
  // Activation comes last, once parent, position and rotation are set.
  copy->set_active(true);
  return copy;
}

void ObjectPool::despawn(GameObject& object, double delay_seconds) {
  auto it = copies_.find(object.id());
  if (it == copies_.end()) {
    engine_.destroy(object);
    return;
  }
  if (!it->second.out) return;  // already back
  if (delay_seconds > 0) {
    engine_.start_routine({owner_id_, 0, "ObjectPool"}, hand_back_later(*this, &object, delay_seconds));
    return;
  }
  take_back(object.id());
}

void ObjectPool::take_back(ObjectId copy_id) {
  Copy& c = copies_[copy_id];
  GameObject* o = engine_.find(copy_id);
  if (!o) {
    copies_.erase(copy_id);
    return;
  }
  c.out = false;
  o->set_active(false);
  stores_[c.item_template].idle.push_back(o);
}

bool ObjectPool::is_spawned(const GameObject& object) const {
  auto it = copies_.find(object.id());
  return it != copies_.end() && it->second.out;
}

std::size_t ObjectPool::idle_count(const GameObject& item_template) const {
  auto it = stores_.find(item_template.id());
  if (it == stores_.end()) return 0;
  std::size_t n = 0;
  for (const ObjectHandle& h : it->second.idle)
    if (h) ++n;
  return n;
}

}  // namespace gr
