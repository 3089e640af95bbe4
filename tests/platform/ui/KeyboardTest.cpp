// The keyboard path: focus by presses, text and keys to the selected element, unused keys to the
// key shortcut enabled last.
#include <gtest/gtest.h>

#include "platform/engine/KeyEvents.h"
#include "platform/engine/Log.h"
#include "platform/graph/GraphRegistration.h"
#include "platform/graph/KeyShortcut.h"
#include "platform/graph/StateGraph.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/KeyboardInput.h"
#include "platform/ui/PointerInput.h"
#include "UiTestSupport.h"

namespace gr {
namespace {

// Takes text and uses Backspace and Enter, as a text item being edited does.
class Typist : public Component, public ITextInputHandler, public IKeyHandler {
 public:
  std::string typed;
  std::vector<std::string> keys;
  void on_text_input(const std::string& text) override { typed += text; }
  bool on_key(const KeyPress& key) override {
    keys.push_back(key.name());
    return key.key() == KeyPress::Key::Backspace || key.key() == KeyPress::Key::Enter;
  }
};

struct Keyboard : ::testing::Test {
  Keyboard() { register_graph_types(); }
  testing::UiScene s{100, 100};
  EventSystem& events = s.engine.create_object("EventSystem").add_component<EventSystem>();
  PointerInput& pointer = s.engine.service<PointerInput>();
  KeyboardInput& keyboard = s.engine.service<KeyboardInput>();

  Typist& item(const std::string& name, float x, float y) {
    return s.box(name, x, y, 20, 20, {1, 1, 1, 1}).game_object().add_component<Typist>();
  }
  void tap(Vec2 at) {
    pointer.press(at);
    pointer.release(at);
  }
  void type(const std::string& text) {
    keyboard.type(text);
    s.engine.step();
  }
  void press(const char* key) {
    keyboard.press(KeyPress::parse(key).value());
    s.engine.step();
  }
  // A dialog with a graph that leaves "open" for "closed" on `event`, and a shortcut for it.
  StateGraph& dialog(const std::string& name, const char* key, const char* event) {
    GameObject& o = s.engine.create_object(name);
    StateGraph& graph = o.add_component<StateGraph>();
    graph.add_event(event);
    const std::size_t open = graph.add_state("open"), closed = graph.add_state("closed");
    graph.add_transition(open, event, closed);
    auto& shortcut = o.add_component<KeyShortcut>();
    shortcut.key = key;
    shortcut.event_name = event;
    return graph;
  }
};

TEST_F(Keyboard, PressesOnHandlersSelectWhereTextGoesAndOtherPressesLeaveIt) {
  Typist& a = item("A", 0, 0);
  Typist& b = item("B", 50, 0);
  s.box("Caption", 0, 0, 5, 5, {0, 0, 0, 1}, &b.game_object());  // a graphic inside B
  s.box("Swatch", 0, 50, 20, 20, {1, 0, 0, 1});                   // no keyboard handler
  type("lost");                                                    // nothing selected yet
  tap({5, 5});
  type("x");
  tap({5, 55});  // the swatch keeps the selection
  type("y");
  tap({52, 2});  // the caption's nearest handler is B
  type("मन");
  EXPECT_EQ(a.typed, "xy");
  EXPECT_EQ(b.typed, "मन");
  EXPECT_EQ(events.selected(), &b.game_object());
  // A press and typing in one frame: the press comes first.
  pointer.press({5, 5});
  pointer.release({5, 5});
  type("z");
  EXPECT_EQ(a.typed, "xyz");
  // Inactive or cleared selections take nothing.
  a.game_object().set_active(false);
  EXPECT_EQ(events.selected(), nullptr);
  type("!");
  a.game_object().set_active(true);
  events.set_selected(nullptr);
  type("!");
  EXPECT_EQ(a.typed, "xyz");
}

TEST_F(Keyboard, KeysGoToTheSelectionThenUnusedToTheShortcutEnabledLast) {
  Typist& a = item("A", 0, 0);
  StateGraph& erase = dialog("EraseAll", "Backspace", "erase");
  StateGraph& first = dialog("First", "Escape", "close");
  StateGraph& undo = dialog("Undo", "ctrl+z", "undo");
  s.engine.step();
  StateGraph& second = dialog("Second", "escape", "close");  // opened later: on top
  tap({5, 5});
  press("Backspace");  // used by the item
  press("Escape");     // not used: the shortcut of the dialog opened last
  EXPECT_EQ(a.keys, (std::vector<std::string>{"Backspace", "Escape"}));
  EXPECT_EQ(erase.current_state(), "open");
  EXPECT_EQ(second.current_state(), "closed");
  EXPECT_EQ(first.current_state(), "open");
  second.game_object().set_active(false);
  press("Escape");
  EXPECT_EQ(first.current_state(), "closed");
  // Without a selection every key goes to the shortcuts; the modifiers must match.
  events.set_selected(nullptr);
  press("ctrl+shift+z");
  EXPECT_EQ(undo.current_state(), "open");
  press("Ctrl+Z");
  EXPECT_EQ(undo.current_state(), "closed");
  press("Backspace");
  EXPECT_EQ(erase.current_state(), "closed");
  EXPECT_EQ(a.keys, (std::vector<std::string>{"Backspace", "Escape", "Escape"}));
}

TEST_F(Keyboard, WithoutAnEventSystemKeysStillReachTheShortcutsAndTextIsDropped) {
  StateGraph& dialog_graph = dialog("Dialog", "Escape", "close");
  events.game_object().set_active(false);
  s.engine.step();
  EXPECT_FALSE(EventSystem::deliver_text(s.engine, "a"));
  EXPECT_TRUE(EventSystem::deliver_key(s.engine, KeyPress(KeyPress::Key::Escape)));
  EXPECT_FALSE(EventSystem::deliver_key(s.engine, KeyPress(KeyPress::Key::Enter)));
  s.engine.step();
  EXPECT_EQ(dialog_graph.current_state(), "closed");
}

TEST_F(Keyboard, AShortcutWithABadKeyOrNoGraphIsAnErrorInTheLog) {
  LogCapture log;
  auto& bad = s.engine.create_object("Bad").add_component<KeyShortcut>();
  bad.key = "ctrl+meta+q";
  auto& lonely = s.engine.create_object("Lonely").add_component<KeyShortcut>();
  lonely.key = "Delete";
  lonely.event_name = "remove";
  s.engine.step();
  EXPECT_TRUE(log.contains(LogLevel::Error, "KeyShortcut on 'Bad': key \"ctrl+meta+q\": \"meta\" is not a modifier"));
  press("Delete");
  EXPECT_TRUE(log.contains(LogLevel::Error, "KeyShortcut on 'Lonely': no state graph on the object to send \"remove\" for Delete"));
}

}  // namespace
}  // namespace gr
