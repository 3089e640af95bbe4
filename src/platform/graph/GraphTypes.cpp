#include "platform/graph/GraphTypes.h"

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
#include "platform/graph/actions/CompareStrings.h"
#include "platform/graph/actions/CopyVariable.h"
#include "platform/graph/actions/GetArrayItem.h"
#include "platform/graph/actions/NextFrame.h"
#include "platform/graph/actions/SendEvent.h"
#include "platform/graph/actions/SetActive.h"
#include "platform/graph/actions/SetParent.h"
#include "platform/graph/actions/SetVariable.h"
#include "platform/graph/actions/TestBool.h"
#include "platform/graph/actions/Wait.h"
#include "platform/graph/actions/WriteLog.h"
#include "platform/scene/SceneLoader.h"

namespace gr {
namespace {

// The output flag marks the parameters an action writes its result to. The loader refuses a
// constant for these, because a write to an unbound parameter lands in its private variable, where
// no graph would see it. An action that gains a result parameter needs the flag here as well.
void register_standard_actions() {
  auto& r = ActionRegistry::instance();
  r.add<CallOperation>("CallOperation")
      .param("target", &CallOperation::target)
      .field("component", &CallOperation::component)
      .field("operation", &CallOperation::operation)
      .param("arguments", &CallOperation::arguments)
      .param("storeResult", &CallOperation::storeResult, {.output = true})
      .param("failed", &CallOperation::failed);
  r.add<SetVariable>("SetVariable")
      .param("variable", &SetVariable::variable, {.output = true})
      .param("value", &SetVariable::value);
  r.add<CopyVariable>("CopyVariable")
      .param("from", &CopyVariable::from)
      .param("to", &CopyVariable::to, {.output = true});
  r.add<GetArrayItem>("GetArrayItem")
      .param("array", &GetArrayItem::array)
      .param("index", &GetArrayItem::index)
      .param("store", &GetArrayItem::store, {.output = true});
  r.add<TestBool>("TestBool")
      .param("value", &TestBool::value)
      .param("isTrue", &TestBool::isTrue)
      .param("isFalse", &TestBool::isFalse)
      .field("everyFrame", &TestBool::everyFrame);
  r.add<CompareStrings>("CompareStrings")
      .param("first", &CompareStrings::first)
      .param("second", &CompareStrings::second)
      .field("ignoreCase", &CompareStrings::ignoreCase)
      .param("storeResult", &CompareStrings::storeResult, {.output = true})
      .param("equal", &CompareStrings::equal)
      .param("notEqual", &CompareStrings::notEqual);
  r.add<SendEvent>("SendEvent").param("target", &SendEvent::target).param("eventName", &SendEvent::eventName);
  r.add<Wait>("Wait")
      .param("time", &Wait::time)
      .param("realTime", &Wait::realTime)
      .param("finishEvent", &Wait::finishEvent);
  r.add<NextFrame>("NextFrame").param("sendEvent", &NextFrame::sendEvent);
  r.add<SetActive>("SetActive").param("target", &SetActive::target).param("activate", &SetActive::activate);
  r.add<SetParent>("SetParent")
      .param("target", &SetParent::target)
      .param("parent", &SetParent::parent)
      .param("keepWorldPosition", &SetParent::keepWorldPosition);
  r.add<WriteLog>("WriteLog").param("text", &WriteLog::text).field("level", &WriteLog::level);
}

}  // namespace

void register_graph_types() {
  static std::once_flag once;
  std::call_once(once, [] {
    ComponentRegistry::instance().add<StateGraph>("StateGraph").op("SendEvent", &StateGraph::SendEvent);
    ComponentRegistry::instance().add<KeyShortcut>("KeyShortcut").field("key", &KeyShortcut::key).field("eventName", &KeyShortcut::eventName);
    ComponentRegistry::instance()
        .add<HashTable>("HashTable")
        .field("keys", &HashTable::keys)
        .field("values", &HashTable::values)
        .op("clear", &HashTable::clear);
    SceneLoader::register_component_extension(
        "StateGraph", {"graph"},
        [](Component& c, const nlohmann::json& entry, SceneContext& ctx, const std::string& pointer) {
          GraphLoader::load_graph(static_cast<StateGraph&>(c), entry, ctx, pointer);
        });
    SceneLoader::register_section("board", SceneLoader::SectionPhase::BeforeObjects, GraphLoader::load_board);
    register_component_copy(typeid(StateGraph), [](const Component& from, Component& to, const ObjectCopyMap& map) {
      copy_graph_definition(static_cast<const StateGraph&>(from), static_cast<StateGraph&>(to), map);
    });
    register_standard_actions();
  });
}

}  // namespace gr
