/*
 * Runs the setfontUgui and setPara actions inside real state graphs and checks the labels they
 * style, whether they finish, and the errors they log. Each test goes through run_action, which
 * builds a one-state graph on an object, lets the test fill in the action's fields and steps one
 * frame, so the result can be checked as soon as it returns.
 */
#include <gtest/gtest.h>

#include "platform/render/Texture2D.h"
#include "text/TextTestSupport.h"
#include "text/setPara.h"
#include "text/setfontUgui.h"

namespace gr {
namespace {

// A text item: "Item" with a label on its child "Item/Label"; the graph runs on "Flow".
struct Styling : ::testing::Test {
  testing::TextWorld world;
  Engine& engine = world.engine;
  FontPtr font = Font::load(testing::kDejaVuSerif).value();
  GameObject& flow = engine.create_object("Flow");
  GameObject& item = engine.create_object("Item");
  GameObject& child = engine.create_object("Label", &item);
  Text& child_label = child.add_component<Text>();

  // A graph on `on` whose start state runs one action of the named type, set up by `setup`.
  template <class A>
  A& run_action(GameObject& on, const std::string& type, const std::function<void(A&)>& setup) {
    // The object stays inactive while the graph is put together, so the action's fields are set
    // before the graph can start. Each call adds another StateGraph to the object.
    on.set_active(false);
    auto& graph = on.add_component<StateGraph>();
    const std::size_t s = graph.add_state("Style");
    // The cast is unchecked: `type` must be the name under which A itself is registered.
    A& action = static_cast<A&>(graph.add_action(s, ActionRegistry::instance().create(type)));
    setup(action);
    on.set_active(true);
    engine.step();
    return action;
  }
};

// Both actions get the parent item, which has no label of its own. The first reaches down to the
// child's label; the second does not, yet still finishes.
TEST_F(Styling, SetfontUguiStylesTheLabelOfAChildAndSetParaOnTheItemChangesNothing) {
  child_label.alignment = TextAnchor::UpperLeft;
  auto& font_action = run_action<setfontUgui>(flow, "setfontUgui", [&](setfontUgui& a) {
    a.onerwww.use_object(ObjectRef{item.id()});
    a.fontfff = AssetPtr(font);
  });
  EXPECT_TRUE(font_action.finished());
  EXPECT_EQ(child_label.font, font);

  GameObject& other_flow = engine.create_object("Flow2");
  auto& para = run_action<setPara>(other_flow, "setPara", [&](setPara& a) {
    a.label_object.use_object(ObjectRef{item.id()});
    a.alignment = setPara::right;
  });
  EXPECT_TRUE(para.finished());
  EXPECT_EQ(child_label.alignment, TextAnchor::UpperLeft);
}

TEST_F(Styling, SetfontUguiSkipsInactiveObjectsAndAnEmptyFontClearsTheFont) {
  child.set_active(false);
  GameObject& second = engine.create_object("Second", &item);
  Text& second_label = second.add_component<Text>();
  // The label starts with a font so that clearing it shows; the action's font field is left unset.
  second_label.font = font;
  auto& action = run_action<setfontUgui>(flow, "setfontUgui", [&](setfontUgui& a) {
    a.onerwww.use_object(ObjectRef{item.id()});
  });
  EXPECT_TRUE(action.finished());
  EXPECT_EQ(second_label.font, nullptr);
  EXPECT_EQ(child_label.font, nullptr);
}

// The asset field accepts a texture, and the mismatch only comes out when the action runs: it logs
// the error, stays unfinished and leaves the label as it was.
TEST_F(Styling, SetfontUguiRefusesAnEngineObjectThatIsNotAFont) {
  LogCapture log;
  auto& action = run_action<setfontUgui>(flow, "setfontUgui", [&](setfontUgui& a) {
    a.onerwww.use_object(ObjectRef{item.id()});
    auto tex = Texture2D::create(2, 2);
    tex->name = "tile";
    a.fontfff = AssetPtr(tex);
  });
  EXPECT_FALSE(action.finished());
  EXPECT_TRUE(log.contains(LogLevel::Error, "invalid cast"));
  EXPECT_EQ(child_label.font, nullptr);
}

TEST_F(Styling, SetfontUguiOnAnObjectThatIsGoneEndsWithAnError) {
  GameObject& doomed = engine.create_object("Doomed");
  // The id is taken while the object still exists; the destroy and the step after it then leave a
  // reference that names nothing.
  const ObjectRef ref{doomed.id()};
  engine.destroy(doomed);
  engine.step();
  LogCapture log;
  auto& action = run_action<setfontUgui>(flow, "setfontUgui", [&](setfontUgui& a) { a.onerwww.use_object(ref); });
  EXPECT_FALSE(action.finished());
  EXPECT_TRUE(log.contains(LogLevel::Error, "names no object"));
}

TEST_F(Styling, SetParaWithAnEmptyObjectStylesTheGraphsOwner) {
  Text& own = flow.add_component<Text>();
  own.alignment = TextAnchor::LowerCenter;
  auto& action = run_action<setPara>(flow, "setPara", [&](setPara& a) {
    // An empty reference falls back to the object that carries the graph, here Flow, which is why
    // the label is added to it.
    a.label_object.use_object(ObjectRef{});
    a.alignment = setPara::center;
  });
  EXPECT_TRUE(action.finished());
  EXPECT_EQ(own.alignment, TextAnchor::MiddleCenter);
}

TEST_F(Styling, SetParaGivesMiddleAlignmentsWhateverTheVerticalAlignmentWas) {
  struct Case {
    int type;
    TextAnchor before;
    TextAnchor after;
  };
  // The old anchor's row and column are both replaced: right turns UpperLeft into MiddleRight. The
  // values 7 and -1 match no named alignment and end up as left.
  const Case cases[] = {{setPara::left, TextAnchor::UpperRight, TextAnchor::MiddleLeft},
                        {setPara::center, TextAnchor::LowerLeft, TextAnchor::MiddleCenter},
                        {setPara::right, TextAnchor::UpperLeft, TextAnchor::MiddleRight},
                        {setPara::right, TextAnchor::LowerRight, TextAnchor::MiddleRight},
                        {7, TextAnchor::UpperCenter, TextAnchor::MiddleLeft},
                        {-1, TextAnchor::LowerCenter, TextAnchor::MiddleLeft}};
  for (const Case& c : cases) {
    // A new target per case gives each graph an object of its own; label_object is left unset, so
    // the action styles that target.
    GameObject& target = engine.create_object("Target");
    Text& own = target.add_component<Text>();
    own.alignment = c.before;
    run_action<setPara>(target, "setPara", [&](setPara& a) { a.alignment = static_cast<setPara::typeAlig>(c.type); });
    EXPECT_EQ(own.alignment, c.after) << "type " << c.type;
  }
}

}  // namespace
}  // namespace gr
