#include "platform/graph/actions/WriteSetting.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/storage/StoredSettings.h"

namespace gr {
namespace {

bool storable(ValueKind kind) {
  return kind == ValueKind::Int || kind == ValueKind::Float || kind == ValueKind::String || kind == ValueKind::Bool;
}

}  // namespace

void WriteSetting::reset() {
  key = std::string();
  value = 0;
}

std::string WriteSetting::check() const {
  if (!key.is_bound() && key.get().empty()) return "name the setting to write in \"key\"";
  if (value.is_bound()) {
    const VariableKind kind = value.variable()->kind();
    if (kind == VariableKind::Variant) return {};  // its value is checked when written
    if (!storable(value_kind_of(kind))) return "the " + value.variable()->describe() + " cannot be stored as a setting";
  } else if (!storable(value.value().kind())) {
    return "a setting holds an int, float, string or bool, not " + value.value().to_string();
  }
  return {};
}

void WriteSetting::on_enter() {
  const std::string name = key.get();
  const Value v = value.value();
  try {
    if (name.empty()) throw std::runtime_error("the key is empty");
    StoredSettings* settings = engine().find_service<StoredSettings>();
    if (!settings) throw std::runtime_error("there are no stored settings");
    switch (v.kind()) {
      case ValueKind::Int: settings->set_int(name, v.as_int()); break;
      case ValueKind::Bool: settings->set_int(name, v.as_bool() ? 1 : 0); break;
      case ValueKind::Float: settings->set_float(name, v.as_float()); break;
      case ValueKind::String: settings->set_string(name, v.as_string()); break;
      default: throw std::runtime_error("a setting cannot hold " + v.to_string());
    }
  } catch (const std::exception& e) {
    Log::error(describe() + ": setting \"" + name + "\" not written: " + e.what());
  }
  finish();
}

}  // namespace gr
