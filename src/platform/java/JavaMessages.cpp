#include "platform/java/JavaMessages.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace gr {

void deliver_java_message(Engine& engine, const std::string& object, const std::string& operation,
                          const std::string& message) {
  GameObject* target = engine.find_object(object);
  if (!target) {
    Log::warning("a Java message for " + operation + " found no object named '" + object + "'");
    return;
  }
  bool delivered = false;
  const Value argument[] = {Value(message)};
  // A receiver may add components while it runs: walk a copy.
  std::vector<Component*> receivers;
  for (const auto& owned : target->components()) receivers.push_back(owned.get());
  for (Component* component : receivers) {
    const auto* info = ComponentRegistry::instance().class_of(*component);
    // Components without a registry entry or without this operation are passed over silently; the
    // warning below comes once per message.
    if (!info || !info->find_operation(operation)) continue;
    // Set before the call, so an operation that fails still counts as a receiver.
    delivered = true;
    engine.guarded(component->describe(), [&] { call_operation(*component, operation, argument); });
  }
  if (!delivered) Log::warning("a Java message for " + operation + " has no receiver on '" + object + "'");
}

}  // namespace gr
