#include "platform/graph/KeyShortcut.h"

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/graph/StateGraph.h"

namespace gr {
namespace {

// Counts enables across all shortcuts (main thread only).
std::uint64_t next_enabled_order() {
  static std::uint64_t order = 0;
  return ++order;
}

}  // namespace

void KeyShortcut::start() {
  if (Result<KeyPress> parsed = KeyPress::parse(key); !parsed) throw std::invalid_argument(parsed.error());
}

void KeyShortcut::on_enable() { enabled_order_ = next_enabled_order(); }

bool KeyShortcut::shortcut_matches(const KeyPress& pressed) const {
  const Result<KeyPress> parsed = KeyPress::parse(key);
  return parsed && parsed.value() == pressed;
}

void KeyShortcut::on_shortcut(const KeyPress& pressed) {
  StateGraph* graph = first_graph(game_object());
  if (!graph) throw std::logic_error("no state graph on the object to send \"" + event_name + "\" for " + pressed.name());
  graph->send_event(event_name);
}

}  // namespace gr
