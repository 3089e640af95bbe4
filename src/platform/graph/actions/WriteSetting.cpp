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
  const auto written = [&]() -> Result<void> {
    if (name.empty()) return Error{"the key is empty"};
    StoredSettings* settings = engine().find_service<StoredSettings>();
    if (!settings) return Error{"there are no stored settings"};
    switch (v.kind()) {
      case ValueKind::Int: return settings->set_int(name, v.as_int());
      case ValueKind::Bool: return settings->set_int(name, v.as_bool() ? 1 : 0);
      case ValueKind::Float: return settings->set_float(name, v.as_float());
      case ValueKind::String: return settings->set_string(name, v.as_string());
      default: return Error{"a setting cannot hold " + v.to_string()};
    }
  }();
  if (!written) Log::error(describe() + ": setting \"" + name + "\" not written: " + written.error());
  finish();
}

}  // namespace gr
