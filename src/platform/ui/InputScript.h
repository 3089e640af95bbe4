#pragma once
// Scripted input: a JSON list of pointer and keyboard events replayed into a running scene, so a
// composition can be made (and recorded) without a person. docs/scripted-input.md has the format:
//
//   [
//     {"frame": 30, "press": [640, 360]},          // screen pixels, bottom-left origin, y up
//     {"frame": 32, "move": [700, 380]},
//     {"time": 1.5, "release": [700, 380]},         // seconds of real (unscaled) time
//     {"frame": 40, "type": "héllo"},               // typed into the selected element
//     {"frame": 41, "key": "Backspace"},            // a key press: "Enter", "Escape", "ctrl+z"...
//     {"frame": 60, "text": "hello", "target": "Composition/Title"}
//   ]
//
// Each event is due at the start of the frame with that number (frame 0 is the first) or at the
// first frame whose unscaled time has reached `time`; due events go to the UI event system in the
// order of the file, in phase 1 of that frame. `type` and `key` take the keyboard path a person's
// typing takes in the window (KeyEvents.h): committed text to the selected element's text-input
// handlers, a key press (KeyPress.h names) to its key handlers, then to the key shortcuts.
// A text event sets a label directly: it types its text at the end of the text
// label of `target` (an object path; the label on it or below it), or, without a target, of the
// element the last scripted press hit (the label on it or below it, else below its nearest parent
// that has one); `"replace": true` replaces the label's text instead. `pointer` (default 0) tells
// fingers apart.
//
// A bad file is refused before anything runs: the failed Result names the file, the event's index
// and what is wrong. A text event whose target is missing at its frame is an error in the log and
// is skipped; typing or a key that no one takes is dropped, as in the window. Main thread only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Handles.h"
#include "platform/engine/KeyPress.h"
#include "platform/engine/Math.h"
#include "platform/engine/Result.h"

namespace gr {

class Engine;

struct ScriptedEvent {
  enum class Kind { Press, Move, Release, Text, Type, Key };
  Kind kind = Kind::Press;
  std::optional<std::int64_t> frame;  // due at this frame, or
  std::optional<double> time;         // at this unscaled time
  Vec2 position{};
  int pointer = 0;
  std::string text;  // Text and Type
  KeyPress key;      // Key
  std::string target;  // object path; empty: the element of the last press
  bool replace = false;
};

class InputScript {
 public:
  // `name` stands for the input in messages.
  static Result<InputScript> parse(std::string_view json, const std::string& name);
  static Result<InputScript> load(const std::filesystem::path& file);

  const std::vector<ScriptedEvent>& events() const { return events_; }

  // Replays the script on the engine from its next frame on (the engine keeps the player).
  void play(Engine& engine) &&;

 private:
  std::vector<ScriptedEvent> events_;
};

// The player an engine got from InputScript::play: a service of the engine.
class InputScriptPlayer {
 public:
  InputScriptPlayer(Engine& engine, std::vector<ScriptedEvent> events);
  ~InputScriptPlayer();
  InputScriptPlayer(const InputScriptPlayer&) = delete;
  InputScriptPlayer& operator=(const InputScriptPlayer&) = delete;

  // True once every event has been delivered.
  bool finished() const { return next_ == events_.size(); }

 private:
  void deliver_due();
  void type_text(const ScriptedEvent& e);

  Engine& engine_;
  std::vector<ScriptedEvent> events_;
  std::vector<bool> done_;
  std::size_t next_ = 0;  // events before this one are all delivered
  std::uint64_t system_ = 0;
  ObjectHandle last_pressed_;
};

}  // namespace gr
