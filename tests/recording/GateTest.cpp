// The recording gate (checkRec) and the step flags (checkBoollist).
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "recording/checkBoollist.h"
#include "recording/checkRec.h"

namespace gr {
namespace {

// Records the events sent by state graphs, in order, in `sent`. The observer is registered outside
// the engine and captures this fixture, so the destructor has to remove it, or later events would
// call into a dead object.
struct Gate : ::testing::Test {
  Gate() {
    engine.install_service(std::make_unique<Board>());
    // The event name arrives as a view and is stored as a string of its own, since `sent` is read
    // long after the call.
    observer = StateGraph::observe_events([this](const StateGraph&, std::string_view e) { sent.emplace_back(e); });
  }
  ~Gate() override { StateGraph::stop_observing(observer); }

  StateGraph& graph_on(GameObject& object) {
    auto& graph = object.add_component<StateGraph>();
    for (const char* e : {"next", "next1", "y", "yy", "recordChk", "!recordChk"}) graph.add_event(e);
    graph.add_state("Idle");
    return graph;
  }

  Engine engine;
  std::vector<std::string> sent;
  std::uint64_t observer = 0;
};

TEST_F(Gate, CanRecordFollowsRecordedInTheFrameThePollSeesIt) {
  GameObject& object = engine.create_object("Gate");
  StateGraph& graph = graph_on(object);
  VariablePtr can = graph.variables().define("canRecord", VariableKind::Bool);
  // Starts out as true so that the copy of `recorded`, which is false, is visible as a change.
  can->set(true);
  auto& gate = object.add_component<checkRec>();
  EXPECT_FALSE(can->as_bool());  // copied when the object wakes
  engine.step();                 // the watcher polls from the next frame on
  gate.recorded = true;
  engine.step();
  EXPECT_TRUE(can->as_bool());
  gate.recorded = false;
  engine.step();
  EXPECT_FALSE(can->as_bool());
  // Switched and switched back between two polls: nothing to see.
  gate.recorded = true;
  gate.recorded = false;
  // A marker that contradicts `recorded`: had the watcher noticed the double switch and copied the
  // value again, this would be back to false after the step.
  can->set(true);
  engine.step();
  EXPECT_TRUE(can->as_bool());
  EXPECT_EQ(engine.running_routines(), 1u) << "exactly one watcher";
}

TEST_F(Gate, WithoutAGraphVariableTheBoardsCanRecordIsSet) {
  // The variable exists on the board and not in the graph, so the gate has to fall back to the
  // board.
  VariablePtr board_can = engine.service<Board>().variables().define("canRecord", VariableKind::Bool);
  GameObject& object = engine.create_object("Gate");
  graph_on(object);
  auto& gate = object.add_component<checkRec>();
  engine.step();
  gate.recorded = true;
  engine.step();
  EXPECT_TRUE(board_can->as_bool());
}

TEST_F(Gate, WithoutAStateGraphTheStartFailsInTheLogAndNoWatcherRuns) {
  LogCapture log;
  engine.create_object("Alone").add_component<checkRec>();
  engine.step();
  EXPECT_TRUE(log.contains(LogLevel::Error, "checkRec needs a state graph"));
  // The failed start must not leave a routine polling without a graph.
  EXPECT_EQ(engine.running_routines(), 0u);
}

struct Flags : Gate {
  Flags() {
    GameObject& object = engine.create_object("Steps");
    graph = &graph_on(object);
    list = &object.add_component<checkBoollist>();
    list->behavior = graph;
    engine.step();
    // Drops whatever was sent while starting up, so tests see their own events alone.
    sent.clear();
  }
  StateGraph* graph = nullptr;
  checkBoollist* list = nullptr;
};

TEST_F(Flags, TheVerdictsOfBothRoutines) {
  struct Case {
    std::vector<bool> flags;
    bool chk;  // chkNow, else chksNow
    std::vector<std::string> events;
    bool list_emptied;
  };
  // A true flag anywhere gives "y" from chkNow and "!recordChk" from chksNow; no true flag, or no
  // flag at all, gives "recordChk" and "yy". The list is emptied along with "recordChk" and
  // "!recordChk", and kept with "y" and "yy".
  const std::vector<Case> cases = {
      {{}, true, {"recordChk"}, true},
      {{}, false, {"yy"}, false},
      {{false, true, false}, true, {"y"}, false},
      {{false, true, false}, false, {"!recordChk"}, true},
      {{false, false}, true, {"recordChk"}, true},
      {{false, false}, false, {"yy"}, false},
  };
  for (const Case& c : cases) {
    list->startlist();
    for (bool f : c.flags) list->addbool(f);
    // Adding flags sends events as well, and these must not mix with the verdict.
    sent.clear();
    list->start_routine(c.chk ? list->check_now() : list->checks_now());
    EXPECT_TRUE(sent.empty()) << "nothing before the frame";
    // Started between frames, the routine's "next frame" is the second one from here.
    engine.run(2);
    EXPECT_EQ(sent, c.events) << (c.chk ? "chkNow" : "chksNow") << " with " << c.flags.size() << " flags";
    // With no flags the list is empty whatever the routine does, so just the cases with flags test
    // the emptying.
    EXPECT_EQ(list->flags().empty(), c.list_emptied || c.flags.empty());
  }
}

TEST_F(Flags, AFlagAddedDuringTheWaitIsNotPartOfTheVerdictButStays) {
  list->startlist();
  list->start_routine(list->checks_now());
  list->addbool(true);
  engine.run(2);
  // A true flag counted in the verdict would have given "!recordChk", so chksNow looks at the list
  // before it waits.
  EXPECT_EQ(sent.back(), "yy");
  EXPECT_EQ(list->flags(), std::vector<bool>{true});
}

TEST_F(Flags, RecordOkChangedFromOutsideDuringTheWaitDecides) {
  list->startlist();
  list->start_routine(list->check_now());
  list->record_ok = true;
  engine.run(2);
  // The empty list alone would lead to "recordChk". The change made during the wait wins, so
  // `record_ok` is read after the wait, not before.
  EXPECT_EQ(sent.back(), "y");
}

TEST_F(Flags, AddboolThenAddbool1KeepOrderAndSendNextThenNext1) {
  list->addbool(false);
  list->addbool1(true);
  EXPECT_EQ(list->flags(), (std::vector<bool>{false, true}));
  EXPECT_EQ(sent, (std::vector<std::string>{"next", "next1"}));
}

TEST_F(Flags, WithoutABehaviorTheListChangesAndTheCallFails) {
  list->behavior = nullptr;
  EXPECT_THROW(list->addbool(true), MissingReference);
  // The flag goes into the list before the event is sent, so it stays there although the call
  // throws.
  EXPECT_EQ(list->flags(), std::vector<bool>{true});
}

}  // namespace
}  // namespace gr
