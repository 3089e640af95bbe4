/*
 * Reads a JSON list of timed input events and plays it into an engine. parse() checks the nesting,
 * the syntax and then the events one by one through read_event(), and returns either the whole
 * script or a failure for the first problem; load() puts a size-limited file read before it.
 * play() hands the events to an InputScriptPlayer service, whose input-phase system delivers each
 * event once when it falls due. Pointer, type and key events go through the EventSystem, while
 * text events write into a Text label directly.
 */
#include "platform/ui/InputScript.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/JsonNesting.h"
#include "platform/engine/Log.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiServices.h"

namespace gr {
namespace {

using json = nlohmann::json;

// Thrown by refuse() and turned into a failed Result by parse(). Its own type keeps that handler
// from swallowing unrelated runtime errors.
struct InputScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A scripted input of more than this is surely not one (a few thousand events are a long session).
constexpr std::uint64_t kMaxScriptBytes = 64ull << 20;
// An input is a list of objects holding points: three levels. More than this is refused before it
// is parsed, so nothing that walks the value (a message showing it) can recurse without end.
constexpr int kMaxNesting = 16;
// A value shown in a message is cut to about this many characters.
constexpr std::size_t kShownValueLength = 60;

// A value as a message shows it: short values as they are written, long strings cut, lists and
// objects by their size unless they are a few plain values.
std::string shown(const json& j) {
  // Invalid UTF-8 is replaced instead of throwing, which matters because cutting a string by bytes
  // can split a character.
  const auto text = [](const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); };
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s.size() <= kShownValueLength) return text(j);
    return text(json(s.substr(0, kShownValueLength))) + "... (" + std::to_string(s.size()) + " bytes)";
  }
  if (j.is_primitive()) return text(j);
  // Up to four numbers, booleans or nulls are shown whole, such as [1,2,3]; ["a","b"] contains
  // strings and becomes "a list of 2 values".
  const bool plain = j.size() <= 4 && std::all_of(j.begin(), j.end(), [](const json& v) { return v.is_primitive() && !v.is_string(); });
  if (plain) return text(j);
  return (j.is_array() ? "a list of " : "an object of ") + std::to_string(j.size()) + (j.size() == 1 ? " value" : " values");
}

// nlohmann's message without its "[json.exception.parse_error.101] " prefix.
std::string json_message(const json::exception& e) {
  const std::string what = e.what();
  const auto end = what.find("] ");
  // The prefix is removed only when both its start and its end are found; any other message passes
  // through unchanged.
  return what.rfind("[json.exception.", 0) == 0 && end != std::string::npos ? what.substr(end + 2) : what;
}

// The index counts from 0, so the first event of the list is reported as event 0. Since this does
// not return, callers may use the checked value right after it.
[[noreturn]] void refuse(const std::string& name, std::size_t index, const std::string& what) {
  throw InputScriptError(name + ": event " + std::to_string(index) + ": " + what);
}

// Whole, fractional and negative numbers all pass, so a point may lie off the screen.
Vec2 read_point(const json& j, const std::string& name, std::size_t index, const char* key) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    refuse(name, index, std::string("\"") + key + "\" wants a screen point [x, y] in pixels, got " + shown(j));
  return {j[0].get<float>(), j[1].get<float>()};
}

ScriptedEvent read_event(const json& j, const std::string& name, std::size_t index) {
  if (!j.is_object()) refuse(name, index, "an event is a JSON object, got " + shown(j));
  static const char* const kKnown[] = {"frame", "time",   "press",   "move",   "release", "text",
                                       "type",  "key",    "target",  "replace", "pointer"};
  // Unknown keys are refused because a misspelt optional one, such as "replce", would otherwise be
  // ignored without notice.
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : kKnown) known = known || key == k;
    if (!known)
      refuse(name, index, "unknown key \"" + key + "\" (an event has frame or time, one of press, move, release, "
                          "text, type, key, and pointer, target, replace)");
  }
  ScriptedEvent e;
  const bool has_frame = j.contains("frame"), has_time = j.contains("time");
  // Equal flags mean both or neither. Exactly one of the two fields is therefore set, and
  // deliver_due() relies on this when it reads `time` because `frame` is empty.
  if (has_frame == has_time) refuse(name, index, "give it either \"frame\" or \"time\", not both or neither");
  if (has_frame) {
    const json& f = j["frame"];
    // A number written as 3.0 is a floating-point value in JSON terms here and is refused.
    if (!f.is_number_integer() || f.get<std::int64_t>() < 0)
      refuse(name, index, "\"frame\" wants a whole number, 0 or more, got " + shown(f));
    e.frame = f.get<std::int64_t>();
  } else {
    const json& t = j["time"];
    if (!t.is_number() || !(t.get<double>() >= 0) || !std::isfinite(t.get<double>()))
      refuse(name, index, "\"time\" wants seconds, 0 or more, got " + shown(t));
    e.time = t.get<double>();
  }
  // Each kind found below overwrites `kind`, and some share the same fields, so the event is
  // consistent only once the count has been checked to be exactly 1.
  int kinds = 0;
  for (const auto& [key, kind] : {std::pair{"press", ScriptedEvent::Kind::Press}, std::pair{"move", ScriptedEvent::Kind::Move},
                                  std::pair{"release", ScriptedEvent::Kind::Release}}) {
    if (!j.contains(key)) continue;
    ++kinds;
    e.kind = kind;
    e.position = read_point(j[key], name, index, key);
  }
  if (j.contains("text")) {
    ++kinds;
    e.kind = ScriptedEvent::Kind::Text;
    // An empty string is allowed here, since together with "replace" it clears a label. "type"
    // refuses it, because deliver_text() does not deliver empty text.
    if (!j["text"].is_string()) refuse(name, index, "\"text\" wants a string, got " + shown(j["text"]));
    e.text = j["text"].get<std::string>();
    if (const std::size_t length = Text::character_count(e.text); length > Text::kMaxCharacters)
      refuse(name, index, "\"text\" is " + std::to_string(length) + " characters, more than a label holds (" +
                              std::to_string(Text::kMaxCharacters) + ")");
  }
  if (j.contains("type")) {
    ++kinds;
    e.kind = ScriptedEvent::Kind::Type;
    if (!j["type"].is_string() || j["type"].get<std::string>().empty())
      refuse(name, index, "\"type\" wants the text typed, a string that is not empty, got " + shown(j["type"]));
    e.text = j["type"].get<std::string>();
    if (const std::size_t length = Text::character_count(e.text); length > Text::kMaxCharacters)
      refuse(name, index, "\"type\" is " + std::to_string(length) + " characters, more than a label holds (" +
                              std::to_string(Text::kMaxCharacters) + ")");
  }
  if (j.contains("key")) {
    ++kinds;
    e.kind = ScriptedEvent::Kind::Key;
    if (!j["key"].is_string()) refuse(name, index, "\"key\" wants a key name such as \"Enter\" or \"ctrl+z\", got " + shown(j["key"]));
    Result<KeyPress> key = KeyPress::parse(j["key"].get<std::string>());
    if (!key) refuse(name, index, key.error());
    e.key = key.value();
  }
  if (kinds != 1) refuse(name, index, "an event is exactly one of press, move, release, text, type or key");
  if (j.contains("target")) {
    // This check and the one for "replace" need the final kind, so they come after the count.
    if (e.kind != ScriptedEvent::Kind::Text || !j["target"].is_string())
      refuse(name, index, "\"target\" is an object path (a string) for a text event");
    e.target = j["target"].get<std::string>();
  }
  if (j.contains("replace")) {
    if (e.kind != ScriptedEvent::Kind::Text || !j["replace"].is_boolean())
      refuse(name, index, "\"replace\" is true or false, for a text event");
    e.replace = j["replace"].get<bool>();
  }
  if (j.contains("pointer")) {
    // The range is checked on the 64-bit value before it is narrowed to int; 4294967296 could
    // otherwise turn into 0 and pass as a finger number.
    if (!j["pointer"].is_number_integer() || j["pointer"].get<std::int64_t>() < 0 || j["pointer"].get<std::int64_t>() > 31)
      refuse(name, index, "\"pointer\" wants a finger number from 0 to 31, got " + shown(j["pointer"]));
    e.pointer = j["pointer"].get<int>();
  }
  return e;
}

// The label that text typed at `o` goes to: on it or below it, else below its nearest parent.
Text* label_for(GameObject* o) {
  // Each step up searches that object's whole subtree, so a label beside `o` is found once the
  // loop reaches their common parent. A null start finds nothing.
  for (; o; o = o->parent())
    if (Text* t = o->get_component_in_children<Text>()) return t;
  return nullptr;
}

}  // namespace

Result<InputScript> InputScript::parse(std::string_view text, const std::string& name) {
  if (json_nesting_depth(text, kMaxNesting) > kMaxNesting)
    return Result<InputScript>::failure(name + ": lists and objects are nested more than " +
                                        std::to_string(kMaxNesting) + " deep; an input is a list of events");
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::out_of_range& e) {
    // This handler must stand before the general one: out_of_range derives from json::exception
    // and would otherwise be reported as "not JSON".
    return Result<InputScript>::failure(name + ": a number is out of range: " + json_message(e));
  } catch (const json::exception& e) {
    return Result<InputScript>::failure(name + ": not JSON: " + json_message(e));
  }
  if (!doc.is_array())
    return Result<InputScript>::failure(name + ": the input is a JSON list of events, got " +
                                        std::string(doc.type_name()));
  InputScript script;
  try {
    for (std::size_t i = 0; i < doc.size(); ++i) script.events_.push_back(read_event(doc[i], name, i));
  } catch (const InputScriptError& e) {
    return Result<InputScript>::failure(e.what());
  }
  return script;
}

Result<InputScript> InputScript::load(const std::filesystem::path& file) {
  Result<std::string> bytes = read_input_file(file, "input file", kMaxScriptBytes);
  if (!bytes) return bytes.take_error();
  return parse(bytes.value(), file.string());
}

// Callable only on an rvalue, as in std::move(script).play(engine), because the events are moved
// out and the script cannot be played again.
void InputScript::play(Engine& engine) && {
  engine.install_service(std::make_unique<InputScriptPlayer>(engine, std::move(events_)));
}

// done_ is sized from the member, as the parameter has already been moved from; events_ must
// therefore be declared before done_ in the class.
InputScriptPlayer::InputScriptPlayer(Engine& engine, std::vector<ScriptedEvent> events)
    : engine_(engine), events_(std::move(events)), done_(events_.size(), false) {
  system_ = engine_.add_system(SystemPhase::Input, "scripted input", [this] { deliver_due(); });
}

// The system's callback captures `this`, so it has to be removed before the player goes away.
InputScriptPlayer::~InputScriptPlayer() { engine_.remove_system(system_); }

void InputScriptPlayer::deliver_due() {
  const FrameTime& now = engine_.time();
  // The whole list is scanned instead of stopping at the first event not yet due, because frame
  // and time events can be mixed and need not be sorted. Events due in the same frame go out in
  // list order.
  for (std::size_t i = 0; i < events_.size(); ++i) {
    if (done_[i]) continue;
    const ScriptedEvent& e = events_[i];
    // An event whose frame or time has already passed is still delivered. The small tolerance
    // covers rounding: ten steps of 0.1 add up to slightly less than 1.0, yet an event at 1.0 is
    // due then.
    const bool due = e.frame ? *e.frame <= now.frame_count : *e.time <= now.unscaled_time + 1e-9;
    if (!due) continue;
    // Marked before delivery, so an event whose delivery throws is not sent again in the next
    // frame.
    done_[i] = true;
    ++next_;
    if (e.kind == ScriptedEvent::Kind::Text) {
      type_text(e);
      continue;
    }
    if (e.kind == ScriptedEvent::Kind::Type) {
      EventSystem::deliver_text(engine_, e.text);
      continue;
    }
    if (e.kind == ScriptedEvent::Kind::Key) {
      EventSystem::deliver_key(engine_, e.key);
      continue;
    }
    if (e.kind == ScriptedEvent::Kind::Press) {
      // The hit is recorded before the press is delivered, while handlers have not yet changed the
      // scene. A miss clears it, and later text events without a target then find no label.
      const UiHit hit = engine_.service<CanvasRenderer>().raycast(e.position);
      last_pressed_ = hit.graphic ? &hit.graphic->game_object() : nullptr;
    }
    // Indexed by the event's kind, so Press, Move and Release must keep the values 0, 1 and 2. The
    // other kinds have already left through `continue`.
    static constexpr PointerInputEvent::Kind kKinds[] = {PointerInputEvent::Kind::Press, PointerInputEvent::Kind::Move,
                                                          PointerInputEvent::Kind::Release};
    // Straight to the event system, in this frame's input phase, in the file's order.
    if (EventSystem* events = EventSystem::current(engine_))
      events->process({{kKinds[static_cast<int>(e.kind)], e.pointer, e.position, PointerButton::Left}});
  }
}

void InputScriptPlayer::type_text(const ScriptedEvent& e) {
  // The last pressed object is held by a handle; if it is gone, the lookup gives null and the
  // error below is logged.
  GameObject* at = e.target.empty() ? last_pressed_.get() : engine_.find_object(e.target);
  Text* label = label_for(at);
  if (!label) {
    Log::error("scripted input: no text label to type \"" + e.text + "\" into at " +
               (e.target.empty() ? std::string("the last pressed element") : "'" + e.target + "'"));
    return;
  }
  std::string typed = e.replace ? e.text : label->text + e.text;
  // Parsing limited only the event's own text, so appending can still exceed the limit: a label 2
  // characters short of it that gets 5 more keeps the first 2 of them.
  if (const std::size_t length = Text::character_count(typed); length > Text::kMaxCharacters) {
    Log::error("scripted input: the label of '" + label->game_object().path() + "' would hold " +
               std::to_string(length) + " characters, more than a label holds (" +
               std::to_string(Text::kMaxCharacters) + "); the text is cut there");
    typed = std::string(Text::first_characters(typed, Text::kMaxCharacters));
  }
  label->text = std::move(typed);
}

}  // namespace gr
