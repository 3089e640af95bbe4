/*
 * Runs the GetJsonURL action inside a state graph against a loopback server and checks the list of
 * app buttons it builds. load() creates the scene, fills the flow's object variables and steps
 * once, which sends the request; the test then steps until the flow leaves Fetch for Done or
 * Failed. The server answers with the fixture's reply and status, so a test sets these before it
 * calls load(). The buttons are read back as the children of List, each through the variables of
 * its own graph.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "NetFixture.h"
#include "online/GetJsonURL.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/HashTable.h"
#include "support/SceneLoading.h"

namespace gr {
namespace {

// The app itself (org.quillon.reels) is the installed package the catalogue names.
struct Catalogue : testing::NetFixture {
  // The route is added before serve() starts the server, and serve() also has to run before a test
  // asks for http.url().
  Catalogue() {
    http.routes().Get("/apps.json", [this](const httplib::Request&, httplib::Response& res) {
      // The handler runs on a thread of the server, while the test changes reply from its own.
      std::lock_guard lock(mutex);
      res.status = status;
      res.set_content(reply, "application/json");
    });
    serve();
  }

  // The list screen: a container with a graph that counts "y", a hidden button template whose graph
  // keeps the four variables and counts its own "y", a hash table, and the flow that runs the action.
  // `unset`: the flow variable ("list", "template") left without an object.
  void load(const std::string& address, std::string_view unset = {}) {
    testing::load_scene_text(engine, R"({"objects": [
      {"name": "Names", "components": [{"type": "HashTable", "fields": {"keys": ["old"], "values": ["entry"]}}]},
      {"name": "List", "components": [{"type": "StateGraph", "graph": {"events": ["y"],
         "variables": {"count": "int"}, "states": [{"name": "Idle", "transitions": {"y": "Idle"}}]}}],
       "children": [{"name": "Stale"}]},
      {"name": "Template", "components": [{"type": "StateGraph", "graph": {"events": ["y"],
         "variables": {"nme": "string", "des": "string", "ico": "string", "pkg": "string"},
         "states": [{"name": "New", "transitions": {"y": "Shown"}}, {"name": "Shown"}]}}]},
      {"name": "Flow", "components": [{"type": "StateGraph", "graph": {"events": ["ok", "bad"],
         "variables": {"list": "gameObject", "template": "gameObject", "names": "gameObject"},
         "states": [{"name": "Fetch", "actions": [{"type": "GetJsonURL", "inputUrl": ")" + address + R"(",
            "done": "ok", "fail": "bad", "nameApp": {"var": "names"}, "targetParent": {"var": "list"},
            "buttonTemplate": {"var": "template"}}],
           "transitions": {"ok": "Done", "bad": "Failed"}}, {"name": "Done"}, {"name": "Failed"}]}}]}]})",
                             "catalogue.json");
    // The scene text only declares these variables by type; the objects exist once it is loaded.
    // They must be set before the step below, because entering Fetch runs the action that reads
    // them.
    StateGraph& flow = *first_graph(*engine.find_object("Flow"));
    // Skipping the assignment is how a test gets a flow without a container; the next line does
    // the same for the template.
    if (unset != "list") flow.variables().find("list")->set(Value(engine.find_object("List")->ref()));
    if (unset != "template") flow.variables().find("template")->set(Value(engine.find_object("Template")->ref()));
    flow.variables().find("names")->set(Value(engine.find_object("Names")->ref()));
    engine.step();  // the flow enters its state and sends the request
  }
  std::string flow_state() { return std::string(first_graph(*engine.find_object("Flow"))->current_state()); }
  std::vector<GameObject*> buttons() { return engine.find_object("List")->children(); }
  // Reads the variable from the button's own graph, so two buttons made from one template can hold
  // different values.
  std::string button_var(GameObject* button, const char* name) {
    return first_graph(*button)->variables().find(name)->value().as_string();
  }

  std::mutex mutex;
  std::string reply;
  int status = 200;
};

// Three entries are sent and two buttons expected: the second names the installed package and is
// dropped without using up a place in the order.
TEST_F(Catalogue, InstalledAppsAreLeftOutAndButtonsComeOneAFrameInDocumentOrder) {
  reply = R"([
    {"Name": "One", "Description": "first\nline", "Icon": "https://maker.example/1.png", "Package": "com.maker.one"},
    {"Name": "Two", "Description": "installed", "Icon": "https://maker.example/2.png", "Package": "org.quillon.reels"},
    {"Name": "Three", "Icon": "https://maker.example/3.png", "Package": "com.maker.three"}])";
  load(http.url("/apps.json"));
  // The stale child went in the frame the state was entered.
  for (GameObject* child : buttons()) EXPECT_NE(child->name(), "Stale");
  std::vector<std::size_t> counts;  // buttons after each frame
  // The condition doubles as a recorder: it notes the number of buttons at every check, giving a
  // run such as 0, 0, 1, 2.
  ASSERT_TRUE(step_until([&] {
    counts.push_back(buttons().size());
    return flow_state() != "Fetch";
  }));
  EXPECT_EQ(flow_state(), "Done");
  // One button (already in the first frame when the reply came within it), and the second one
  // frame later.
  ASSERT_GE(counts.size(), 3u);
  EXPECT_EQ(counts.back(), 2u);
  // A second 1 would mean a frame lost between the buttons, and no 1 at all that both came in the
  // same frame.
  EXPECT_EQ(std::count(counts.begin(), counts.end(), 1u), 1);  // exactly one frame with one button
  EXPECT_LE(counts[0], 1u);
  ASSERT_EQ(buttons().size(), 2u);
  EXPECT_EQ(button_var(buttons()[0], "nme"), "One");
  // The JSON escape is not decoded: the variable holds a backslash and the letter n, not a line
  // break.
  EXPECT_EQ(button_var(buttons()[0], "des"), "first\\nline");
  EXPECT_EQ(button_var(buttons()[0], "ico"), "https://maker.example/1.png");
  EXPECT_EQ(button_var(buttons()[0], "pkg"), "com.maker.one");
  EXPECT_EQ(button_var(buttons()[1], "nme"), "Three");
  // The third entry has no Description, and a missing key reads as the text "null", not as an
  // empty string.
  EXPECT_EQ(button_var(buttons()[1], "des"), "null");
  // Shown is reached only through "y", so each button was sent that event after it was made.
  for (GameObject* button : buttons()) EXPECT_EQ(first_graph(*button)->current_state(), "Shown");
  // The table started with the entry "old"; the run empties it and puts nothing in its place.
  EXPECT_EQ(engine.find_object("Names")->get_component<HashTable>()->size(), 0u);
}

TEST_F(Catalogue, TheCatalogueUrlSettingIsTheAddressWhenSet) {
  reply = R"([{"Name": "One", "Package": "com.maker.one"}])";
  engine.service<AppConfig>().set("catalogue_url", http.url("/apps.json"));
  // The graph's own address is dead, so reaching Done proves that the setting was used instead.
  load(testing::closed_port_url("/apps.json"));
  ASSERT_TRUE(step_until([&] { return flow_state() != "Fetch"; }));
  EXPECT_EQ(flow_state(), "Done");
  ASSERT_EQ(buttons().size(), 1u);
  EXPECT_EQ(button_var(buttons()[0], "nme"), "One");
}

TEST_F(Catalogue, WithoutAContainerOrATemplateTheRunFailsInsteadOfDone) {
  // The reply is a good one, so the failure can only come from the variable left unset.
  reply = R"([{"Name": "One", "Package": "com.maker.one"}])";
  for (const char* missing : {"template", "list"}) {
    LogCapture log;
    load(http.url("/apps.json"), missing);
    ASSERT_TRUE(step_until([&] { return flow_state() != "Fetch"; })) << missing;
    EXPECT_EQ(flow_state(), "Failed") << missing;
    EXPECT_TRUE(log.contains(LogLevel::Error, "is not set")) << missing;
    // The next round loads objects with the same names, and find_object() goes by name, so this
    // round's have to be gone first.
    for (const char* name : {"Names", "List", "Template", "Flow"}) engine.destroy(*engine.find_object(name));
    engine.step();
  }
}

// An empty catalogue is a success. The list ends up empty because the Stale child was removed as
// well.
TEST_F(Catalogue, AnEmptyArrayGivesNoButtonAndDone) {
  reply = "[]";
  load(http.url("/apps.json"));
  ASSERT_TRUE(step_until([&] { return flow_state() != "Fetch"; }));
  EXPECT_EQ(flow_state(), "Done");
  engine.step();
  EXPECT_TRUE(buttons().empty());
}

TEST_F(Catalogue, AReplyThatIsNoCatalogueIsLoggedAndFails) {
  struct Case {
    std::string reply;
    const char* logged;
  };
  // The cases are text that is not JSON, JSON whose top level is an object, arrays nested 100,000
  // deep against a limit of 64, and an empty body. Each must end in Failed with its own message,
  // the deep one without exhausting the stack.
  for (const Case& c : {Case{"<html>oops</html>", "not JSON"}, Case{R"({"Name": "One"})", "not an array"},
                        Case{std::string(100000, '[') + std::string(100000, ']'), "deeper than 64"},
                        Case{"", "not JSON"}}) {
    {
      std::lock_guard lock(mutex);
      reply = c.reply;
    }
    LogCapture log;
    load(http.url("/apps.json"));
    ASSERT_TRUE(step_until([&] { return flow_state() != "Fetch"; })) << c.logged;
    EXPECT_EQ(flow_state(), "Failed") << c.logged;
    EXPECT_TRUE(log.contains(LogLevel::Error, c.logged)) << c.logged;
    for (const char* name : {"Names", "List", "Template", "Flow"}) engine.destroy(*engine.find_object(name));
    engine.step();
  }
}

TEST_F(Catalogue, AnEntryThatIsNotAnObjectIsSkipped) {
  reply = R"([42, {"Name": "One", "Package": "com.maker.one"}, "text"])";
  LogCapture log;
  load(http.url("/apps.json"));
  ASSERT_TRUE(step_until([&] { return flow_state() != "Fetch"; }));
  EXPECT_EQ(flow_state(), "Done");
  ASSERT_EQ(buttons().size(), 1u);
  EXPECT_EQ(button_var(buttons()[0], "nme"), "One");
  // One warning for 42 and one for "text"; the good entry between them still becomes a button.
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
}

TEST_F(Catalogue, ATransportFailureLeavesTheListEmpty) {
  LogCapture log;
  load(testing::closed_port_url("/apps.json"));
  ASSERT_TRUE(step_until([&] { return flow_state() != "Fetch"; }));
  EXPECT_EQ(flow_state(), "Failed");
  engine.step();
  // The old children go when the state is entered, before the outcome is known, so a failed
  // request does not bring Stale back.
  EXPECT_TRUE(buttons().empty());
  // The kind of failure is logged, never the address (a setting, "catalogue_url", when set).
  EXPECT_TRUE(log.contains(LogLevel::Error, "the catalogue request failed: no connection"));
  // Lines starting with "web: " are left out of the check: they are the transfer trace that the
  // fixture turns on, and they may name the address.
  for (const LogLine& line : log.lines())
    if (line.text.rfind("web: ", 0) != 0) EXPECT_EQ(line.text.find("127.0.0.1"), std::string::npos) << line.text;
}

TEST(CatalogueValues, TheJsonTextWithoutItsQuotes) {
  EXPECT_EQ(GetJsonURL::value_text(R"("Ann")"), "Ann");
  // Every quote character is taken out, inner ones included, and escapes are not decoded; the
  // backslashes that stood before the inner quotes therefore stay.
  EXPECT_EQ(GetJsonURL::value_text(R"("say \"hi\"")"), R"(say \hi\)");
  EXPECT_EQ(GetJsonURL::value_text("12"), "12");
  EXPECT_EQ(GetJsonURL::value_text("null"), "null");
}

}  // namespace
}  // namespace gr
