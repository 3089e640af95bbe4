/*
 * Checks how Board hands out variables by name and kind. Each test makes its own Engine and
 * installs a Board on it; lookups then either share the board's variable or, on a miss, return a
 * detached one that can be written without touching the board.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/graph/Board.h"

namespace gr {
namespace {

TEST(Board, IsTheOneServiceOfItsEngine) {
  Engine engine;
  EXPECT_THROW(service<Board>(), std::logic_error);  // nothing installs it behind the Session's back
  Board& a = engine.install_service(std::make_unique<Board>());
  EXPECT_EQ(&a, &engine.service<Board>());
  EXPECT_EQ(&a, &service<Board>());
}

TEST(Board, AMissingNameIsLoggedAndAFreshUnattachedVariableStandsIn) {
  Engine engine;
  Board& board = engine.install_service(std::make_unique<Board>());
  LogCapture log;
  VariablePtr v = board.get_string("pp");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "the board has no variable \"pp\" (string)"));
  EXPECT_FALSE(v->attached());
  v->set(std::string("/tmp/x.mp4"));
  EXPECT_EQ(board.find("pp"), nullptr);                  // nothing was created
  EXPECT_EQ(board.get_string("pp")->as_string(), "");  // a new lookup reads the default
}

TEST(Board, ALookupOfAnotherKindIsAMissTooAndLeavesTheVariableAlone) {
  Engine engine;
  Board& board = engine.install_service(std::make_unique<Board>());
  board.variables().define("square", VariableKind::Bool)->set(true);
  LogCapture log;
  VariablePtr wrong = board.get_int("square");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "\"square\""));
  EXPECT_FALSE(wrong->attached());
  wrong->set(5);
  EXPECT_TRUE(board.get_bool("square")->as_bool());
}

TEST(Board, AWriteIsSeenAtOnceByEveryHolder) {
  Engine engine;
  Board& board = engine.install_service(std::make_unique<Board>());
  board.variables().define("started", VariableKind::Bool);
  // Both lookups happen before the write, so the second holder sees the change without asking the
  // board again.
  VariablePtr one = board.get_bool("started");
  VariablePtr two = board.get_bool("started");
  one->set(true);
  EXPECT_TRUE(two->as_bool());
}

}  // namespace
}  // namespace gr
