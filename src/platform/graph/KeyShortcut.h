#pragma once
// A key bound to a graph event, for keys no selected element used (KeyEvents.h): while active, a
// press of `key` sends `eventName` to the first state graph on this object. Scene data binds
// Escape to a dialog's "close" this way:
//
//   {"type": "KeyShortcut", "fields": {"key": "Escape", "eventName": "close"}}
//
// `key` is a key name (KeyPress.h: "Escape", "Delete", "ctrl+z", "ctrl+shift+z"). When several
// active shortcuts have the key, only the one enabled last gets it: the dialog opened last closes
// first. A key that is no key name is an error in the log when the component starts (and the
// shortcut never matches); an object without a graph is an error in the log at the press.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/KeyEvents.h"

namespace gr {

class KeyShortcut : public Component, public IKeyShortcut {
 public:
  std::string key;
  std::string event_name;

  void start() override;
  void on_enable() override;

  bool shortcut_matches(const KeyPress& pressed) const override;
  std::uint64_t shortcut_enabled_order() const override { return enabled_order_; }
  void on_shortcut(const KeyPress& pressed) override;

 private:
  std::uint64_t enabled_order_ = 0;
};

}  // namespace gr
