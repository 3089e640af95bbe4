/*
 * Looks up a stored setting by its key and copies it into the bound variable, whose kind picks the
 * getter. check() admits only four kinds of variable, and on_enter relies on that: it uses the
 * variable without a null test and reads a string in its default case.
 */
#include "platform/graph/actions/ReadSetting.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/storage/StoredSettings.h"

namespace gr {

void ReadSetting::reset() {
  key = std::string();
  store_result = Value();
  found = EventParam();
  not_found = EventParam();
}

std::string ReadSetting::check() const {
  if (!store_result.is_bound()) return "bind \"storeResult\" to an int, float, string or bool variable";
  switch (store_result.variable()->kind()) {
    case VariableKind::Int:
    case VariableKind::Float:
    case VariableKind::String:
    case VariableKind::Bool: return {};
    default: return "a setting cannot be read into the " + store_result.variable()->describe();
  }
}

void ReadSetting::on_enter() {
  const std::string name = key.get();
  const StoredSettings* settings = engine().find_service<StoredSettings>();
  // Without the storage service the setting also counts as not found, so the graph still gets an
  // event to go on with.
  if (!settings) {
    Log::error(describe() + ": setting \"" + name + "\" not read: there are no stored settings");
    fire(not_found);
    finish();
    return;
  }
  if (!settings->has_key(name)) {
    fire(not_found);
    finish();
    return;
  }
  switch (store_result.variable()->kind()) {
    case VariableKind::Int: store_result.set_value(settings->get_int(name)); break;
    case VariableKind::Float: store_result.set_value(settings->get_float(name)); break;
    // Any non-zero int is true: 0 gives false, 1 and -5 give true.
    case VariableKind::Bool: store_result.set_value(settings->get_int(name) != 0); break;
    default: store_result.set_value(settings->get_string(name)); break;
  }
  fire(found);
  finish();
}

}  // namespace gr
