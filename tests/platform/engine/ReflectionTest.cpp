/*
 * Exercises access to component members by name: setting and getting fields, calling operations
 * and adding components, with arguments and results carried as Value. The component types are
 * registered once for the whole suite, and each test then gets a new engine with one object that
 * holds a Widget created through its registered name. The tests write or call through the
 * reflection functions and compare the outcome with the real C++ members. Bad requests have to
 * surface as ReflectionError with a message that points at the cause.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace gr {
namespace {

struct Target : Component {};

struct Widget : Component {
  int count = 0;
  float speed = 1;
  std::string label;
  std::vector<std::string> tags;
  Ref<Target> target;
  int quality = 10;
  int calls = 0;
  // The float is cut towards zero, so add(2, 3.5f) gives 2 + 3 = 5.
  int add(int a, float b) { calls++; return a + static_cast<int>(b); }
  void rename(std::string s) { label = std::move(s); }
  // Has no end of its own: it counts once before the first wait and once per resumed frame, until
  // something stops the routine.
  Routine tick() {
    for (;;) {
      ++count;
      co_await next_frame();
    }
  }
};

// Registers only what it adds to Widget.
struct FancyWidget : Widget {
  bool shiny = false;
};

struct ReflectionTest : ::testing::Test {
  // Runs before the first fixture is built. That order matters, because the initialiser of w
  // already looks up Widget by name.
  static void SetUpTestSuite() {
    ComponentRegistry::instance().add<Target>("Target");
    ComponentRegistry::instance()
        .add<Widget>("Widget")
        .field("count", &Widget::count)
        .field("speed", &Widget::speed)
        .field("label", &Widget::label)
        .field("tags", &Widget::tags)
        .field("target", &Widget::target)
        .field("quality", &Widget::quality, FieldOptions{.min = 1, .max = 100})
        .op("add", &Widget::add)
        .op("rename", &Widget::rename)
        .op("tick", &Widget::tick);
    // The second template argument declares the parent; count, quality, add and the others are
    // then found through it.
    ComponentRegistry::instance().add<FancyWidget, Widget>("FancyWidget").field("shiny", &FancyWidget::shiny);
  }
  Engine engine;
  // Members are initialised in the order of declaration, so engine must stay above object, and
  // object above w.
  GameObject& object = engine.create_object("W");
  Widget& w = static_cast<Widget&>(object.add_component("Widget"));
};

TEST_F(ReflectionTest, FieldsAndOperationsByName) {
  set_field(w, "count", 3);
  set_field(w, "speed", 2);  // an int widens to a float field
  set_field(w, "label", "hi");
  set_field(w, "tags", Value::Array{"a", "b"});
  EXPECT_EQ(w.count, 3);
  EXPECT_FLOAT_EQ(w.speed, 2);
  EXPECT_EQ(get_field(w, "label"), Value("hi"));
  EXPECT_EQ(w.tags, (std::vector<std::string>{"a", "b"}));
  const Value args[] = {Value(2), Value(3.5f)};
  EXPECT_EQ(call_operation(w, "add", args), Value(5));
  EXPECT_EQ(w.type_name(), "Widget");
  EXPECT_EQ(object.get_component("Widget"), &w);
  // The set-up registers no enabled field, yet the name resolves on a Widget, and the effect shows
  // through enabled().
  set_field(w, "enabled", false);
  EXPECT_FALSE(w.enabled());
}

TEST_F(ReflectionTest, AnOperationReturningARoutineStartsItOnTheComponent) {
  call_operation(w, "tick", {});
  engine.run(3);
  EXPECT_EQ(w.count, 3);  // first step at the call, then frames 1 and 2
  // Destroying the component has to end its routine too; the step lets the engine finish that
  // before routines are counted.
  engine.destroy(w);
  engine.step();
  EXPECT_EQ(engine.running_routines(), 0u);
}

TEST_F(ReflectionTest, ComponentReferencesAreCheckedForTheirType) {
  auto& t = engine.create_object("T").add_component<Target>();
  set_field(w, "target", t.ref());
  EXPECT_EQ(w.target.get(), &t);
  try {
    // The reference itself is valid and names a live component; it is refused only because the
    // field is a Ref<Target>.
    set_field(w, "target", w.ref());
    FAIL() << "a Widget was accepted where a Target is wanted";
  } catch (const ReflectionError& e) {
    EXPECT_NE(std::string(e.what()).find("expected a Target, got Widget on 'W'"), std::string::npos) << e.what();
  }
}

TEST_F(ReflectionTest, BadNamesKindsCountsAndRangesGiveClearErrors) {
  struct Case {
    std::function<void()> act;
    // A fragment that must occur in the exception text, not the whole message.
    const char* message;
  };
  const Value one[] = {Value(1)};
  // The first element already has the wrong kind, so the error is expected to name argument 1.
  const Value wrong[] = {Value("x"), Value(1.0f)};
  const std::vector<Case> cases = {
      {[&] { set_field(w, "nope", 1); }, "Widget has no field 'nope' (it has: "},
      {[&] { set_field(w, "count", "three"); }, "Widget.count (int): expected a int value, got string \"three\""},
      {[&] { set_field(w, "tags", Value::Array{"a", 2}); }, "element 1: expected a string value, got int"},
      {[&] { set_field(w, "quality", 0); }, "Widget.quality (int): value 0 is below the minimum 1"},
      {[&] { set_field(w, "quality", 101); }, "above the maximum 100"},
      {[&] { call_operation(w, "fly", {}); }, "Widget has no operation 'fly'"},
      {[&] { call_operation(w, "add", one); }, "Widget.add takes 2 argument(s), got 1"},
      {[&] { call_operation(w, "add", wrong); }, "Widget.add: argument 1: expected a int value, got string"},
      {[&] { object.add_component("Gizmo"); }, "unknown type 'Gizmo'"},
  };
  for (const auto& c : cases) {
    // A case that throws nothing is recorded by ADD_FAILURE and the loop goes on with the next
    // one.
    try {
      c.act();
      ADD_FAILURE() << "no error for: " << c.message;
    } catch (const ReflectionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Refused writes leave the field alone: 0 and 101 lie just outside 1 to 100, and the initial 10
  // is still there.
  EXPECT_EQ(w.quality, 10);
}

TEST_F(ReflectionTest, ADerivedClassHasItsParentsFieldsAndOperationsAndRegistersOnlyItsOwn) {
  auto& fancy = static_cast<FancyWidget&>(object.add_component("FancyWidget"));
  set_field(fancy, "count", 4);
  set_field(fancy, "shiny", true);
  set_field(fancy, "enabled", false);
  EXPECT_EQ(fancy.count, 4);
  EXPECT_TRUE(fancy.shiny);
  EXPECT_FALSE(fancy.enabled());
  EXPECT_THROW(set_field(fancy, "quality", 0), ReflectionError);  // the parent's limits come along
  const Value args[] = {Value(1), Value(1.0f)};
  EXPECT_EQ(call_operation(fancy, "add", args), Value(2));
  const ComponentClass& info = ComponentRegistry::instance().require("FancyWidget");
  EXPECT_EQ(info.parent, "Widget");
  EXPECT_THROW(set_field(w, "shiny", true), ReflectionError);  // the parent does not gain it
}

}  // namespace
}  // namespace gr
