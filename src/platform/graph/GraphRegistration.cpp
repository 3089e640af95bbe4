/*
 * Fills the tables through which scene files reach the graph layer by name: the action types,
 * three component types, the loader's hooks for graphs and the board, and the hook that copies a
 * graph. Nothing is run here; members are stored as pointers and hooks as functions, to be used
 * when a scene is loaded or an object tree is copied. `register_graph_types` is the one entry
 * point and has to be called before the first scene that uses any of these names. The quoted names
 * are what scene files spell, so changing one makes files that use the old name fail to load,
 * while a C++ member can be renamed freely.
 */
#include "platform/graph/GraphRegistration.h"

#include <mutex>

#include "platform/engine/ObjectCopy.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/GraphCopy.h"
#include "platform/graph/GraphLoader.h"
#include "platform/graph/HashTable.h"
#include "platform/graph/KeyShortcut.h"
#include "platform/graph/StateGraph.h"
#include "platform/graph/actions/CallOperation.h"
#include "platform/graph/actions/CompareFloats.h"
#include "platform/graph/actions/CompareInts.h"
#include "platform/graph/actions/CompareStrings.h"
#include "platform/graph/actions/CopyVariable.h"
#include "platform/graph/actions/FloatOperation.h"
#include "platform/graph/actions/GetArrayItem.h"
#include "platform/graph/actions/GetField.h"
#include "platform/graph/actions/GetStringBetween.h"
#include "platform/graph/actions/IntOperation.h"
#include "platform/graph/actions/JoinStrings.h"
#include "platform/graph/actions/LowerString.h"
#include "platform/graph/actions/NextFrame.h"
#include "platform/graph/actions/ReadSetting.h"
#include "platform/graph/actions/SendEvent.h"
#include "platform/graph/actions/SetActive.h"
#include "platform/graph/actions/SetColor.h"
#include "platform/graph/actions/SetField.h"
#include "platform/graph/actions/SetInteractable.h"
#include "platform/graph/actions/SetParent.h"
#include "platform/graph/actions/SetSprite.h"
#include "platform/graph/actions/SetText.h"
#include "platform/graph/actions/SetTexture.h"
#include "platform/graph/actions/SetVariable.h"
#include "platform/graph/actions/StringContains.h"
#include "platform/graph/actions/TestBool.h"
#include "platform/graph/actions/TrimString.h"
#include "platform/graph/actions/Wait.h"
#include "platform/graph/actions/WriteLog.h"
#include "platform/graph/actions/WriteSetting.h"
#include "platform/scene/SceneLoader.h"

namespace gr {
namespace {

// `param` works out from the member's C++ type whether it is a value, an event, an object or a
// list, so none of that is written in these tables. Changing a member's type in its action
// therefore changes what scenes may give for it.
void register_ui_actions(ActionRegistry& r) {
  // `format` is a plain field: a scene can write it only as a constant, while `value` can follow a
  // variable.
  r.add<SetText>("SetText")
      .param("target", &SetText::target)
      .param("value", &SetText::value)
      .field("format", &SetText::format);
  r.add<SetSprite>("SetSprite").param("target", &SetSprite::target).param("sprite", &SetSprite::sprite);
  r.add<SetTexture>("SetTexture").param("target", &SetTexture::target).param("texture", &SetTexture::texture);
  r.add<SetColor>("SetColor").param("target", &SetColor::target).param("color", &SetColor::color);
  r.add<SetInteractable>("SetInteractable")
      .param("target", &SetInteractable::target)
      .param("interactable", &SetInteractable::interactable);
}

void register_text_actions(ActionRegistry& r) {
  r.add<JoinStrings>("JoinStrings")
      .param("parts", &JoinStrings::parts)
      .param("separator", &JoinStrings::separator)
      .param("storeResult", &JoinStrings::store_result, {.output = true});
  // Plain fields are kept apart from the parameters, so the place of `ignoreCase` in this chain
  // does not affect the order in which the parameters are listed.
  r.add<StringContains>("StringContains")
      .param("text", &StringContains::text)
      .param("part", &StringContains::part)
      .field("ignoreCase", &StringContains::ignore_case)
      .param("storeResult", &StringContains::store_result, {.output = true})
      .param("isTrue", &StringContains::is_true)
      .param("isFalse", &StringContains::is_false);
  r.add<GetStringBetween>("GetStringBetween")
      .param("text", &GetStringBetween::text)
      .param("start", &GetStringBetween::start)
      .param("end", &GetStringBetween::end)
      .param("storeResult", &GetStringBetween::store_result, {.output = true})
      .param("found", &GetStringBetween::found)
      .param("notFound", &GetStringBetween::not_found);
  r.add<TrimString>("TrimString")
      .param("text", &TrimString::text)
      .param("storeResult", &TrimString::store_result, {.output = true});
  r.add<LowerString>("LowerString")
      .param("text", &LowerString::text)
      .param("storeResult", &LowerString::store_result, {.output = true});
}

void register_number_actions(ActionRegistry& r) {
  // The operands can be bound to variables, but which operation is done is fixed by the scene
  // file.
  r.add<IntOperation>("IntOperation")
      .param("first", &IntOperation::first)
      .param("second", &IntOperation::second)
      .field("operation", &IntOperation::operation)
      .param("storeResult", &IntOperation::store_result, {.output = true});
  r.add<FloatOperation>("FloatOperation")
      .param("first", &FloatOperation::first)
      .param("second", &FloatOperation::second)
      .field("operation", &FloatOperation::operation)
      .param("storeResult", &FloatOperation::store_result, {.output = true});
  r.add<CompareInts>("CompareInts")
      .param("first", &CompareInts::first)
      .param("second", &CompareInts::second)
      .param("equal", &CompareInts::equal)
      .param("lessThan", &CompareInts::less_than)
      .param("greaterThan", &CompareInts::greater_than)
      .field("everyFrame", &CompareInts::every_frame);
  // Beyond the parameters of CompareInts this has `tolerance` and `notANumber`. A NaN is neither
  // equal to, less than nor greater than any number, so none of the other three outcomes would
  // describe it.
  r.add<CompareFloats>("CompareFloats")
      .param("first", &CompareFloats::first)
      .param("second", &CompareFloats::second)
      .param("tolerance", &CompareFloats::tolerance)
      .param("equal", &CompareFloats::equal)
      .param("lessThan", &CompareFloats::less_than)
      .param("greaterThan", &CompareFloats::greater_than)
      .param("notANumber", &CompareFloats::not_a_number)
      .field("everyFrame", &CompareFloats::every_frame);
}

// Types are kept in a map by name, so the order of these entries has no effect. The name does: a
// second `add` with the same name empties the earlier entry and starts its parameter list afresh,
// so each action needs a name of its own across this function and its three helpers.
void register_standard_actions() {
  auto& r = ActionRegistry::instance();
  // `component` and `operation` are constants, so one action in a scene is tied to one named
  // operation; the target and the arguments are parameters.
  r.add<CallOperation>("CallOperation")
      .param("target", &CallOperation::target)
      .field("component", &CallOperation::component)
      .field("operation", &CallOperation::operation)
      .param("arguments", &CallOperation::arguments)
      .param("storeResult", &CallOperation::store_result, {.output = true})
      .param("failed", &CallOperation::failed);
  // `variable` is the place written to, hence the output mark: a scene that gives a constant there
  // is refused instead of losing the value.
  r.add<SetVariable>("SetVariable")
      .param("variable", &SetVariable::variable, {.output = true})
      .param("value", &SetVariable::value);
  r.add<CopyVariable>("CopyVariable")
      .param("from", &CopyVariable::from)
      .param("to", &CopyVariable::to, {.output = true});
  // The result is called `store` here, not `storeResult` as in most of the other actions, and
  // scenes must use that spelling.
  r.add<GetArrayItem>("GetArrayItem")
      .param("array", &GetArrayItem::array)
      .param("index", &GetArrayItem::index)
      .param("store", &GetArrayItem::store, {.output = true});
  r.add<TestBool>("TestBool")
      .param("value", &TestBool::value)
      .param("isTrue", &TestBool::is_true)
      .param("isFalse", &TestBool::is_false)
      .field("everyFrame", &TestBool::every_frame);
  r.add<CompareStrings>("CompareStrings")
      .param("first", &CompareStrings::first)
      .param("second", &CompareStrings::second)
      .field("ignoreCase", &CompareStrings::ignore_case)
      .param("storeResult", &CompareStrings::store_result, {.output = true})
      .param("equal", &CompareStrings::equal)
      .param("notEqual", &CompareStrings::not_equal);
  // Shares its name with the StateGraph operation registered below. The two do not collide,
  // because actions and components live in separate registries.
  r.add<SendEvent>("SendEvent").param("target", &SendEvent::target).param("eventName", &SendEvent::event_name);
  // `realTime` is a parameter and not a plain field, so a variable can decide it.
  r.add<Wait>("Wait")
      .param("time", &Wait::time)
      .param("realTime", &Wait::real_time)
      .param("finishEvent", &Wait::finish_event);
  // The scene's name for this is `sendEvent` although the member is `event_to_send`; the two names
  // are linked only by this line.
  r.add<NextFrame>("NextFrame").param("sendEvent", &NextFrame::event_to_send);
  r.add<SetActive>("SetActive").param("target", &SetActive::target).param("activate", &SetActive::activate);
  r.add<SetParent>("SetParent")
      .param("target", &SetParent::target)
      .param("parent", &SetParent::parent)
      .param("keepWorldPosition", &SetParent::keep_world_position);
  r.add<WriteLog>("WriteLog").param("text", &WriteLog::text).field("level", &WriteLog::level);
  // GetField and SetField name a member the same way, by constant `component` and `field`. They
  // differ in direction: `storeResult` is written by the action and so must be a variable, while
  // `value` is read and may be a constant.
  r.add<GetField>("GetField")
      .param("target", &GetField::target)
      .field("component", &GetField::component)
      .field("field", &GetField::field)
      .param("storeResult", &GetField::store_result, {.output = true});
  r.add<SetField>("SetField")
      .param("target", &SetField::target)
      .field("component", &SetField::component)
      .field("field", &SetField::field)
      .param("value", &SetField::value);
  register_ui_actions(r);
  register_text_actions(r);
  register_number_actions(r);
  // `storeResult` is the only output; `key` is an ordinary parameter, so it can come from a
  // variable.
  r.add<ReadSetting>("ReadSetting")
      .param("key", &ReadSetting::key)
      .param("storeResult", &ReadSetting::store_result, {.output = true})
      .param("found", &ReadSetting::found)
      .param("notFound", &ReadSetting::not_found);
  r.add<WriteSetting>("WriteSetting").param("key", &WriteSetting::key).param("value", &WriteSetting::value);
}

}  // namespace

// Can be called repeatedly and from several threads: one call does the work and the others wait
// for it to end. If it throws, the flag stays unset and the next call starts again from the top,
// which works for the actions because adding a name again replaces its entry.
void register_graph_types() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Only the operation is registered here. The states, events and transitions are not reflected
    // fields; they are read by the extension for the "graph" key below.
    ComponentRegistry::instance().add<StateGraph>("StateGraph").op("SendEvent", &StateGraph::send_event_by_name);
    ComponentRegistry::instance().add<KeyShortcut>("KeyShortcut").field("key", &KeyShortcut::key).field("eventName", &KeyShortcut::event_name);
    ComponentRegistry::instance()
        .add<HashTable>("HashTable")
        .field("keys", &HashTable::keys)
        .field("values", &HashTable::values)
        .op("clear", &HashTable::clear);
    // The cast in the hook is unchecked. It holds because the hook is registered under
    // "StateGraph", the name given to that class above, so the two names have to stay the same.
    SceneLoader::register_component_extension(
        "StateGraph", {"graph"},
        [](Component& c, const nlohmann::json& entry, SceneContext& ctx, const std::string& pointer) {
          GraphLoader::load_graph(static_cast<StateGraph&>(c), entry, ctx, pointer);
        });
    // Board variables have to exist before the objects are read, because parameters in a graph are
    // bound to them, and checked against their kind, while the graph loads.
    SceneLoader::register_section("board", SceneLoader::SectionPhase::BeforeObjects, GraphLoader::load_board);
    // The hook is keyed by the C++ type, not by the scene name, and both casts rely on source and
    // copy being StateGraphs. `map` is handed on so that constants naming objects inside the
    // copied tree can be pointed at the copies.
    register_component_copy(typeid(StateGraph), [](const Component& from, Component& to, const ObjectCopyMap& map) {
      copy_graph_definition(static_cast<const StateGraph&>(from), static_cast<StateGraph&>(to), map);
    });
    // Can come after the hooks because those are only stored here; they first run when a scene is
    // loaded or a tree copied, and by then the actions are in place.
    register_standard_actions();
  });
}

}  // namespace gr
