// Int and float arithmetic and comparison.
#include "GraphTestSupport.h"

#include <climits>

namespace gr::testing {
namespace {

using NumberActions = GraphFixture;

// Runs each case in a fresh scene from run_action and checks the stored result, the error log and
// the state reached.
TEST_F(NumberActions, IntOperationWorksOutEachOperationOrLogsWhyItCannot) {
  struct Case {
    int first;
    const char* operation;
    int second;
    std::optional<int> expected;  // nothing: an error, and the variable keeps 99
    const char* why = "";
  };
  // Results that leave the int range are errors, not wrapped values: 65536 * 65536 is 2^32, which
  // would wrap to 0 in 32 bits. INT_MIN / -1 would be one more than INT_MAX. Its remainder is
  // mathematically 0 and is expected as such, although INT_MIN % -1 is undefined in C++ and cannot
  // be computed directly.
  const std::vector<Case> cases = {
      {7, "add", 5, 12},
      {7, "subtract", 9, -2},
      {-6, "multiply", 7, -42},
      {7, "divide", 2, 3},
      {-7, "divide", 2, -3},  // towards zero
      {-7, "remainder", 2, -1},
      {7, "remainder", -2, 1},
      {3, "min", -4, -4},
      {3, "max", -4, 3},
      {1, "divide", 0, std::nullopt, "division by zero"},
      {1, "remainder", 0, std::nullopt, "division by zero"},
      {INT_MAX, "add", 1, std::nullopt, "outside the int range"},
      {INT_MIN, "subtract", 1, std::nullopt, "outside the int range"},
      {65536, "multiply", 65536, std::nullopt, "outside the int range"},
      {INT_MIN, "divide", -1, std::nullopt, "outside the int range"},
      {INT_MIN, "remainder", -1, 0},
  };
  for (const auto& c : cases) {
    LogCapture log;
    // The first operand comes from a variable and the second is a constant, so both ways of giving
    // a parameter are used.
    StateGraph& g = run_action(R"({"type": "IntOperation", "first": {"var": "a"}, "second": )" +
                                   std::to_string(c.second) + R"(, "operation": ")" + c.operation +
                                   R"(", "storeResult": {"var": "out"}})",
                               R"({"a": {"kind": "int", "value": )" + std::to_string(c.first) +
                                   R"(}, "out": {"kind": "int", "value": 99}})");
    const std::string label = std::to_string(c.first) + " " + c.operation + " " + std::to_string(c.second);
    // 99 is the initial value of "out" and stands for "nothing stored". No case may have 99 as its
    // real result, or a missing store would pass.
    EXPECT_EQ(g.variables().find("out")->as_int(), c.expected.value_or(99)) << label;
    EXPECT_EQ(log.contains(LogLevel::Error, c.why), !c.expected.has_value()) << label;
    // The action finishes after an error too, so the graph is not left stuck in "A".
    EXPECT_EQ(g.current_state(), "Done") << label;
  }
}

TEST_F(NumberActions, FloatOperationWorksOutEachOperationOrLogsWhyItCannot) {
  // Operands are kept as text and pasted into the JSON as written, so "3e38" reaches the loader in
  // that form.
  struct Case {
    const char* first;
    const char* operation;
    const char* second;
    std::optional<float> expected;
    const char* why = "";
  };
  // The remainder takes the sign of the first operand: -7.5 divided by 2 is -3 towards zero, which
  // leaves -7.5 + 6 = -1.5. 3e38 fits a float but ten times that exceeds its maximum of about
  // 3.4e38, so the product is refused.
  const std::vector<Case> cases = {
      {"0.5", "add", "0.25", 0.75f},
      {"1", "subtract", "2.5", -1.5f},
      {"1.5", "multiply", "-2", -3.0f},
      {"1", "divide", "4", 0.25f},
      {"-7.5", "remainder", "2", -1.5f},
      {"2", "min", "-0.5", -0.5f},
      {"2", "max", "-0.5", 2.0f},
      {"1", "divide", "0", std::nullopt, "division by zero"},
      {"1", "remainder", "0", std::nullopt, "division by zero"},
      {"3e38", "multiply", "10", std::nullopt, "not a finite number"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    StateGraph& g = run_action(std::string(R"({"type": "FloatOperation", "first": )") + c.first + R"(, "second": )" +
                                   c.second + R"(, "operation": ")" + c.operation +
                                   R"(", "storeResult": {"var": "out"}})",
                               R"({"out": {"kind": "float", "value": 99}})");
    const std::string label = std::string(c.first) + " " + c.operation + " " + c.second;
    EXPECT_FLOAT_EQ(g.variables().find("out")->as_float(), c.expected.value_or(99)) << label;
    EXPECT_EQ(log.contains(LogLevel::Error, c.why), !c.expected.has_value()) << label;
  }
}

// The name is checked while loading, before any frame runs. The expected fragment ends after
// "subtract", so operations can be added behind it, but the first two must keep their order.
TEST_F(NumberActions, AnUnknownOperationIsRefusedAtLoadNamingTheKnownOnes) {
  for (const char* type : {"IntOperation", "FloatOperation"}) {
    const std::string message = refusal(action_scene(std::string(R"({"type": ")") + type + R"(", "operation": "plus"})"));
    EXPECT_NE(message.find("unknown operation \"plus\" (known: add, subtract"), std::string::npos)
        << type << ": " << (message.empty() ? "took \"plus\"" : message);
  }
}

TEST_F(NumberActions, ComparisonsFireTheEventOfTheOrder) {
  struct Case {
    std::string action;
    const char* reached;
  };
  // The three outcomes go to the events action_scene provides, so the state reached tells the
  // order found: "yes" for equal, "no" for less, "other" for greater.
  auto ints = [](int a, int b) {
    return R"({"type": "CompareInts", "first": )" + std::to_string(a) + R"(, "second": )" + std::to_string(b) +
           R"(, "equal": "yes", "lessThan": "no", "greaterThan": "other"})";
  };
  auto floats = [](const char* a, const char* b, const char* tolerance) {
    return std::string(R"({"type": "CompareFloats", "first": )") + a + R"(, "second": )" + b +
           R"(, "tolerance": )" + tolerance + R"(, "equal": "yes", "lessThan": "no", "greaterThan": "other"})";
  };
  // INT_MAX against INT_MIN catches a comparison done by subtracting, which would overflow. For
  // floats the tolerance decides: 0.5 and 0.6 differ by about 0.1, which is equal within 0.2,
  // while 0.7 against 0.6 with a tolerance of 0.05 is still greater.
  const std::vector<Case> cases = {
      {ints(3, 3), "yes"},
      {ints(-1, 0), "no"},
      {ints(INT_MAX, INT_MIN), "other"},
      {floats("0.5", "0.5", "0"), "yes"},
      {floats("0.5", "0.6", "0"), "no"},
      {floats("0.5", "0.6", "0.2"), "yes"},
      {floats("0.7", "0.6", "0.05"), "other"},
      {floats("0.5", "0.6", "-1"), "no"},  // a negative tolerance counts as none
  };
  for (const auto& c : cases) EXPECT_EQ(run_action(c.action).current_state(), c.reached) << c.action;
}

TEST_F(NumberActions, CompareFloatsFiresNotANumberForNaN) {
  // NaN comes out of the arithmetic of a variant; here it is written into the variable directly.
  load_and_start(one_graph(R"({"events": ["go", "equal", "less", "greater", "nan"], "variables": {"x": "float"},
    "states": [{"name": "Idle", "transitions": {"go": "Compare"}},
               {"name": "Compare", "actions": [{"type": "CompareFloats", "first": {"var": "x"}, "second": 1,
                 "equal": "equal", "lessThan": "less", "greaterThan": "greater", "notANumber": "nan"}],
                "transitions": {"equal": "Equal", "less": "Less", "greater": "Greater", "nan": "NaN"}},
               {"name": "Equal"}, {"name": "Less"}, {"name": "Greater"}, {"name": "NaN"}]})"));
  graph("G").variables().find("x")->set(std::numeric_limits<float>::quiet_NaN());
  graph("G").send_event("go");
  // No engine step is needed: send_event enters "Compare", runs the comparison and follows the
  // "nan" event before it returns.
  EXPECT_EQ(graph("G").current_state(), "NaN");
}

// "done" starts at 0 and no lessThan event is bound, so the comparison fires nothing until the
// count is 3.
TEST_F(NumberActions, CompareIntsEveryFrameWaitsUntilTheCountIsReached) {
  StateGraph& g = run_action(R"({"type": "CompareInts", "first": {"var": "done"}, "second": 3, "equal": "yes",
                                 "everyFrame": true})",
                             R"({"done": "int"})");
  for (int done = 1; done < 3; ++done) {
    g.variables().find("done")->set(done);
    engine.step();
    // Staying in "A" also shows that the action has not finished, since FINISHED would have led to
    // "Done".
    EXPECT_EQ(g.current_state(), "A") << done;
  }
  g.variables().find("done")->set(3);
  // The new value is noticed at the next update, so a step must follow the write.
  engine.step();
  EXPECT_EQ(g.current_state(), "yes");
}

}  // namespace
}  // namespace gr::testing
