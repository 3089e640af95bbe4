/*
 * Plays scripted pointer, text and key events into a small UI scene and compares what components
 * receive with what the JSON asked for. A script is parsed, handed to the engine with play, and
 * takes effect as the engine runs its frames; the fixture supplies the scene and the event system.
 * Frames count from 0, so the first run(n) covers frames 0 to n - 1. The last test needs no scene:
 * it feeds the parser bad input and checks the error messages.
 */
#include "platform/ui/InputScript.h"

#include <gtest/gtest.h>

#include "platform/engine/KeyEvents.h"
#include "platform/engine/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "UiTestSupport.h"

namespace gr {
namespace {

// Notes every pointer event with the frame it arrived in.
class Recorder : public Component, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
 public:
  std::vector<std::string> seen;
  // Coordinates are cut to whole numbers, so an entry reads "down 10,10 @2": kind, position,
  // frame.
  void note(const char* what, const PointerEventData& e) {
    seen.push_back(std::string(what) + " " + std::to_string(static_cast<int>(e.position.x)) + "," +
                   std::to_string(static_cast<int>(e.position.y)) + " @" + std::to_string(engine().time().frame_count));
  }
  void on_pointer_down(PointerEventData& e) override { note("down", e); }
  void on_pointer_up(PointerEventData& e) override { note("up", e); }
  void on_drag(PointerEventData& e) override { note("drag", e); }
};

struct Script : ::testing::Test {
  testing::UiScene s{100, 100};
  Script() {
    // At threshold 0 the scripted moves of a pressed pointer reach on_drag without first having to
    // cover a minimum distance.
    s.engine.create_object("EventSystem").add_component<EventSystem>().set_drag_threshold(0);
  }
  // Throws the parser's message when the script is refused, so a mistake in a test's JSON fails
  // that test with the reason.
  InputScript parse(const std::string& json) {
    auto script = InputScript::parse(json, "input.json");
    if (!script) throw std::runtime_error(script.error());
    return std::move(script).value();
  }
};

TEST_F(Script, EventsArriveAtTheirFrameOrTimeInTheFilesOrder) {
  auto& rec = s.box("Pad", 0, 0, 100, 100, {1, 1, 1, 1}).game_object().add_component<Recorder>();
  parse(R"([{"frame": 2, "press": [10, 10]},
            {"frame": 2, "move": [20, 10]},
            {"time": 0.1, "move": [30, 12]},
            {"frame": 5, "release": [30, 12]}])").play(s.engine);
  s.engine.run(6);
  // 0.1 s at 1/30 s a frame is frame 3.
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"down 10,10 @2", "drag 20,10 @2", "drag 30,12 @3", "up 30,12 @5"}));
  EXPECT_TRUE(s.engine.service<InputScriptPlayer>().finished());
}

TEST_F(Script, TextGoesToTheTargetsLabelOrToTheLastPressedElements) {
  // The item has just an image to press; its label sits on a child, so text aimed at the item must
  // be passed down to it.
  GameObject& item = s.element("Item", 0, 0, 50, 50);
  item.add_component<Image>();
  GameObject& caption = s.element("Caption", 0, 0, 10, 10, &item);
  Text& label = caption.add_component<Text>();
  // The caption overlaps the press at (5, 5); as it is no raycast target, the press lands on the
  // item's image.
  label.raycast_target = false;
  label.text = "ab";
  Text& other = s.element("Other", 60, 60, 10, 10).add_component<Text>();
  LogCapture log;
  parse(R"([{"frame": 0, "text": "c", "target": "Canvas/Other"},
            {"frame": 1, "press": [5, 5]}, {"frame": 1, "release": [5, 5]},
            {"frame": 2, "text": "cd"},
            {"frame": 3, "text": "new", "target": "Canvas/Item", "replace": true},
            {"frame": 4, "text": "x", "target": "Nowhere"}])").play(s.engine);
  // Frames 0 to 2: "c" reaches Other by its path with no press needed, then "cd" has no target and
  // follows the press on the item, already released, turning "ab" into "abcd".
  s.engine.run(3);
  EXPECT_EQ(other.text, "c");
  EXPECT_EQ(label.text, "abcd");
  // Frames 3 and 4: "replace" swaps the whole text for "new" instead of appending, and the unknown
  // path is logged as an error.
  s.engine.run(2);
  EXPECT_EQ(label.text, "new");
  EXPECT_TRUE(log.contains(LogLevel::Error, "no text label to type \"x\" into at 'Nowhere'"));
}

// Notes text and keys as they arrive; uses Backspace by taking a character back.
class Field : public Component, public ITextInputHandler, public IKeyHandler {
 public:
  std::string text;
  std::vector<std::string> unused;
  void on_text_input(const std::string& typed) override { text += typed; }
  bool on_key(const KeyPress& key) override {
    if (key.key() != KeyPress::Key::Backspace) {
      unused.push_back(key.name() + " @" + std::to_string(engine().time().frame_count));
      return false;
    }
    // Backspace counts as used even on empty text. One byte is one character for the ASCII typed
    // here.
    if (!text.empty()) text.pop_back();
    return true;
  }
};

TEST_F(Script, TypingAndKeysGoToTheElementAScriptedPressSelected) {
  Field& left = s.box("Left", 0, 0, 50, 100, {1, 1, 1, 1}).game_object().add_component<Field>();
  Field& right = s.box("Right", 50, 0, 50, 100, {1, 1, 1, 1}).game_object().add_component<Field>();
  // Nothing is selected at frame 0, so "lost" is dropped. In frame 1 "abc" less one Backspace
  // leaves "ab" on the left. Frame 3 selects right and then left again, so "x" and "y" land in
  // different fields only if presses and typing are applied one by one in file order.
  parse(R"([{"frame": 0, "type": "lost"},
            {"frame": 1, "press": [10, 10]}, {"frame": 1, "release": [10, 10]},
            {"frame": 1, "type": "abc"}, {"frame": 1, "key": "Backspace"},
            {"frame": 2, "key": "shift+Escape"},
            {"frame": 3, "press": [60, 10]}, {"frame": 3, "type": "x"},
            {"frame": 3, "press": [10, 10]}, {"frame": 3, "type": "y"}])").play(s.engine);
  s.engine.run(4);
  EXPECT_EQ(left.text, "aby");
  EXPECT_EQ(left.unused, (std::vector<std::string>{"shift+Escape @2"}));
  EXPECT_EQ(right.text, "x");
}

TEST_F(Script, TypingPastWhatALabelHoldsIsAnErrorAndTheTextIsCutThere) {
  Text& label = s.element("Caption", 0, 0, 10, 10).add_component<Text>();
  // Leaves room for two characters: 9998 plus three é makes the 10001 of the message, and the
  // third é is dropped. The limit counts characters, not bytes, as each é takes two bytes.
  label.text = std::string(Text::kMaxCharacters - 2, 'a');
  LogCapture log;
  parse(R"([{"frame": 0, "text": "\u00e9\u00e9\u00e9", "target": "Canvas/Caption"},
            {"frame": 1, "text": "b", "target": "Canvas/Caption"}])").play(s.engine);
  s.engine.run(1);
  EXPECT_EQ(label.text, std::string(Text::kMaxCharacters - 2, 'a') + "\xC3\xA9\xC3\xA9");
  EXPECT_TRUE(log.contains(LogLevel::Error, "the label of 'Canvas/Caption' would hold 10001 characters, more than a "
                                            "label holds (10000); the text is cut there"));
  s.engine.run(1);
  EXPECT_EQ(Text::character_count(label.text), Text::kMaxCharacters);
}

TEST(InputScriptFile, ABadScriptIsRefusedNamingTheEventAndWhatIsWrong) {
  struct Case {
    std::string json;
    const char* message;
  };
  // 100000 open lists, far past the limit of 16; a parser that recursed once per level could run
  // out of stack here.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string long_text = "[{\"frame\": 0, \"text\": \"" + std::string(Text::kMaxCharacters + 1, 'x') + "\"}]";
  // Each message is a fragment to find in the error, not the whole of it. Twenty "{" that are
  // never closed still report the nesting, so depth is checked before the text is known to be
  // valid JSON.
  for (const Case& c : {
           Case{deep, "input.json: lists and objects are nested more than 16 deep"},
           Case{"[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]", "nested more than 16 deep"},
           Case{"[" + std::string(20, '{') + "]", "nested more than 16 deep"},  // not even JSON
           Case{R"([{"frame": 0, "press": [1e999, 2]}])", "input.json: a number is out of range: number overflow"},
           Case{long_text, "event 0: \"text\" is 10001 characters, more than a label holds (10000)"},
           Case{"[{\"frame\": 0, \"type\": \"" + std::string(Text::kMaxCharacters + 1, 'y') + "\"}]",
                "event 0: \"type\" is 10001 characters, more than a label holds (10000)"},
           Case{"{}", "input.json: the input is a JSON list of events"},
           Case{"[", "input.json: not JSON"},
           Case{R"([{"press": [1, 2]}])", "event 0: give it either \"frame\" or \"time\""},
           Case{R"([{"frame": 1, "time": 2, "press": [1, 2]}])", "event 0: give it either"},
           Case{R"([{"frame": 0, "press": [1, 2]}, {"frame": -1, "press": [1, 2]}])", "event 1: \"frame\" wants a whole number"},
           Case{R"([{"frame": 1.5, "press": [1, 2]}])", "\"frame\" wants a whole number"},
           Case{R"([{"time": -1, "move": [1, 2]}])", "\"time\" wants seconds"},
           Case{R"([{"frame": 0, "press": [1]}])", "\"press\" wants a screen point [x, y]"},
           Case{R"([{"frame": 0, "press": [1, 2], "release": [1, 2]}])", "exactly one of press, move, release, text, type or key"},
           Case{R"([{"frame": 0}])", "exactly one of"},
           Case{R"([{"frame": 0, "tap": [1, 2]}])", "unknown key \"tap\""},
           Case{R"([{"frame": 0, "press": [1, 2], "target": "X"}])", "\"target\" is an object path"},
           Case{R"([{"frame": 0, "text": 5}])", "\"text\" wants a string"},
           Case{R"([{"frame": 0, "type": ""}])", "\"type\" wants the text typed"},
           Case{R"([{"frame": 0, "type": "a", "key": "Enter"}])", "exactly one of"},
           Case{R"([{"frame": 0, "key": 13}])", "\"key\" wants a key name"},
           Case{R"([{"frame": 3, "key": "ctrl+ctrl+z"}])", "event 0: key \"ctrl+ctrl+z\": \"ctrl\" is given twice"},
           Case{R"([{"frame": 0, "key": "Enter", "replace": true}])", "\"replace\" is true or false, for a text event"},
           Case{R"([{"frame": 0, "press": [1, 2], "pointer": 99}])", "\"pointer\" wants a finger number"},
       }) {
    auto script = InputScript::parse(c.json, "input.json");
    const std::string shown = c.json.substr(0, 80);
    ASSERT_FALSE(script.ok()) << shown;
    EXPECT_NE(script.error().find(c.message), std::string::npos) << shown << " gave: " << script.error();
    // The JSON library's own exception text must not show through in the error.
    EXPECT_EQ(script.error().find("[json.exception"), std::string::npos) << script.error();
  }
  // A refused value is shown cut short, however long it is.
  std::string many = "[[0";
  // Builds a single event that is a list of 50001 numbers where an object belongs.
  for (int i = 0; i < 50000; ++i) many += ",1";
  many += "]]";
  for (const std::string& json : {"[{\"frame\": 0, \"press\": \"" + std::string(100000, 'p') + "\"}]", many,
                                  "[{\"frame\": \"" + std::string(5000, 'f') + "\", \"press\": [1, 2]}]"}) {
    auto script = InputScript::parse(json, "input.json");
    ASSERT_FALSE(script.ok());
    EXPECT_LT(script.error().size(), 300u) << script.error().substr(0, 400);
  }
  auto missing = InputScript::load("/nonexistent/input.json");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("/nonexistent/input.json"), std::string::npos);
}

}  // namespace
}  // namespace gr
