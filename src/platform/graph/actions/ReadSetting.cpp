#include "platform/graph/actions/ReadSetting.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/storage/StoredSettings.h"

namespace gr {

void ReadSetting::reset() {
  key = std::string();
  storeResult = Value();
  found = EventParam();
  notFound = EventParam();
}

std::string ReadSetting::check() const {
  if (!storeResult.is_bound()) return "bind \"storeResult\" to an int, float, string or bool variable";
  switch (storeResult.variable()->kind()) {
    case VariableKind::Int:
    case VariableKind::Float:
    case VariableKind::String:
    case VariableKind::Bool: return {};
    default: return "a setting cannot be read into the " + storeResult.variable()->describe();
  }
}

void ReadSetting::on_enter() {
  const std::string name = key.get();
  const StoredSettings* settings = engine().find_service<StoredSettings>();
  if (!settings) {
    Log::error(describe() + ": setting \"" + name + "\" not read: there are no stored settings");
    fire(notFound);
    finish();
    return;
  }
  if (!settings->has_key(name)) {
    fire(notFound);
    finish();
    return;
  }
  switch (storeResult.variable()->kind()) {
    case VariableKind::Int: storeResult.set_value(settings->get_int(name)); break;
    case VariableKind::Float: storeResult.set_value(settings->get_float(name)); break;
    case VariableKind::Bool: storeResult.set_value(settings->get_int(name) != 0); break;
    default: storeResult.set_value(settings->get_string(name)); break;
  }
  fire(found);
  finish();
}

}  // namespace gr
