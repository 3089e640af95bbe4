/*
 * Builds scenes from JSON text and checks the objects, fields and references that result, the
 * messages for refused input, and the merging of included parts. A small component with fields of
 * several kinds is registered once per suite and records what it saw when it woke, which proves
 * that references are resolved before waking. The refusal tests feed tables of bad texts to one
 * engine and compare message fragments. The include tests add a folder of parts and two section
 * handlers; the folder setting belongs to the loader, not the engine, so it has to be undone after
 * the test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/scene/SceneLoader.h"
#include "support/SceneLoading.h"

namespace gr {
namespace {

// Stands in for a real component, with a number, a colour, a list and two kinds of reference to
// fill. The two values written by awake() are not registered as fields, so a scene cannot set them
// and they show purely what was ready at that moment.
struct Probe : Component {
  int count = 0;
  float speed = 0;
  Color tint;
  std::vector<std::string> names;
  ObjectRef other;
  Ref<Probe> peer;
  // What the component saw of its fields when it woke.
  int count_at_awake = -1;
  bool peer_resolved_at_awake = false;
  void awake() override {
    count_at_awake = count;
    peer_resolved_at_awake = static_cast<bool>(peer);
  }
};

struct SceneLoaderTest : ::testing::Test {
  // The include tests inherit this and form a suite of their own, so in a full run Probe is added
  // twice under the same name, which the registry must accept.
  static void SetUpTestSuite() {
    ComponentRegistry::instance()
        .add<Probe>("Probe")
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("tint", &Probe::tint)
        .field("names", &Probe::names)
        .field("other", &Probe::other)
        .field("peer", &Probe::peer);
  }
  // The framework makes a new fixture for each test, so no objects carry over from one to the
  // next.
  Engine engine;
};

TEST_F(SceneLoaderTest, BuildsTheTreeSetsFieldsAndResolvesForwardReferencesBeforeWaking) {
  // A refers to B/C, which appears later in the text and sits under an inactive parent. The
  // references can therefore be resolved only once the whole tree exists.
  const char* text = R"({
    "format": 1,
    "objects": [
      {"name": "A", "position": [1, 2, 3], "scale": [2, 2, 2], "components": [
        {"type": "Probe", "fields": {"count": 7, "speed": 2, "tint": "#ff000080",
                                     "names": ["x", "y"], "other": {"ref": "B/C"},
                                     "peer": {"ref": "B/C"}}}]},
      {"name": "B", "active": false, "children": [
        {"name": "C", "rect": {"size": [10, 20]}, "components": [{"type": "Probe", "enabled": false}]}]}
    ]})";
  testing::load_scene_text(engine, text, "inline.json");
  GameObject* a = engine.find_object("A");
  ASSERT_NE(a, nullptr);
  auto* p = a->get_component<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 7);
  EXPECT_EQ(p->count_at_awake, 7);
  EXPECT_TRUE(p->peer_resolved_at_awake);
  // The last two hex digits are alpha: 0x80 is 128 of 255.
  EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->names, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(a->transform().local_position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(engine.find_object("B"), nullptr);  // inactive objects are not found by name
  // An id of 0 means that the reference was not set. Looking up by id reaches C although it is
  // inactive, unlike the lookup by name above.
  GameObject* c = p->other.id ? engine.find(p->other.id) : nullptr;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->path(), "B/C");
  // C is not marked inactive itself; it takes this from its parent B.
  EXPECT_FALSE(c->active_in_hierarchy());
  EXPECT_FALSE(c->get_component<Probe>()->enabled());
  EXPECT_EQ(c->transform().rect_size().y, 20);
}

TEST_F(SceneLoaderTest, ABadFileIsRefusedWithTheFileThePlaceAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Objects nested deeper than any scene needs (reading it would recurse once per level).
  std::string deep = R"({"objects": [)";
  // The first loop opens 5000 nested objects and the second closes them again, so the text is
  // well-formed JSON. It must therefore be refused for its depth, at the limit of 256, and not for
  // its syntax.
  for (int i = 0; i < 5000; ++i) deep += R"({"name": "A", "children": [)";
  for (int i = 0; i < 5000; ++i) deep += "]}";
  deep += "]}";
  // Syntax errors give line and column, and other faults a path into the document. In the first
  // case column 27 is the closing brace after the stray comma; in the second, column 26 is the
  // last character of 1e999. The range cases sit just outside int or far beyond it: -2147483649 is
  // one below the smallest int, and 1e300 fits a double but neither an int nor a float. One entry
  // keeps a pointer into deep, so deep must stay alive and unchanged while the table is in use.
  const std::vector<Case> cases = {
      {R"({"objects": [{"name": "A",}]})", "bad.json: line 1, column 27: syntax error"},
      {"{\"objects\": [\n  {\"name\": \"A\", \"x\": 1e999}]}", "bad.json: line 2, column 26: number overflow parsing '1e999'"},
      {R"([1])", "bad.json: /: a scene file is a JSON object"},
      {R"({"objcts": []})", "bad.json: /objcts: unknown key 'objcts' in the scene"},
      {R"({"format": 2, "objects": []})", "/format: this build reads scene format 1"},
      {R"({"objects": [{"active": true}]})", "/objects/0/name: every object needs a non-empty string \"name\""},
      {R"({"objects": [{"name": "A", "rotation": [1]}]})", "/objects/0/rotation: expected a vector3 as an array of 2 to 3 numbers, got 1 elements"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "/objects/0/components/0/type: unknown component type 'Nope'"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"cnt": 1}}]}]})", "/objects/0/components/0/fields/cnt: Probe has no field 'cnt' (it has: "},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"count": 1.5}}]}]})", "/fields/count: expected an integer, got 1.5"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"count": 18446744073709551615}}]}]})", "/fields/count: integer 18446744073709551615 is out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"count": -2147483649}}]}]})", "/fields/count: integer -2147483649 is out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"count": 1e300}}]}]})", "/fields/count: integer 1e+300 is out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"speed": 1e300}}]}]})", "/fields/speed: number 1e+300 is out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"other": {"ref": "Z"}}}]}]})", "/fields/other: no object at \"Z\" in this scene"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"names": ["a", 1]}}]}]})", "/fields/names/1: expected a string, got number"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"peer": {"ref": "A", "component": "Camera"}}}]}]})", "object \"A\" has no Camera component"},
      {deep.c_str(), "/children/0/name: nested more than 256 levels deep"},
      {R"({"objects": [{"name": "A", "layer": 32}]})", "/objects/0/layer: a layer is a number from 0 to 31 or one of"},
      {R"({"objects": [{"name": "A", "layer": "Editor"}]})", "/objects/0/layer: a layer is a number"},
  };
  for (const auto& c : cases) {
    const Result<int> loaded = SceneLoader::load_text(engine, c.text, "bad.json");
    EXPECT_FALSE(loaded) << "accepted: " << c.text;
    EXPECT_NE(loaded.error().find(c.message), std::string::npos) << loaded.error();
  }
  // A frame runs before the roots are looked at, so that a removal put off to the end of a frame
  // has also happened by then.
  engine.step();
  EXPECT_TRUE(engine.roots().empty());  // nothing of a refused file stays
  EXPECT_EQ(engine.active_scene(), 0);  // nor does its scene become the active one
}

TEST_F(SceneLoaderTest, AMissingFileSaysSo) {
  const Result<int> loaded = SceneLoader::load_file(engine, "/nonexistent/scene.json");
  // An ASSERT, since the error text is read next and exists only for a failed load.
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("/nonexistent/scene.json: cannot open"), std::string::npos) << loaded.error();
}

TEST_F(SceneLoaderTest, AnObjectNamesItsLayer) {
  testing::load_scene_text(engine, R"({"objects": [{"name": "A", "layer": "EditorOnly", "children": [{"name": "B", "layer": 3}]}]})",
                           "layers.json");
  // The name EditorOnly stands for layer 6. The child gives its own number and does not take the
  // layer of its parent.
  EXPECT_EQ(engine.find_object("A")->layer(), 6);
  EXPECT_EQ(engine.find_object("A/B")->layer(), 3);
}

// Scene parts in a folder of their own, included by name.
struct IncludeTest : SceneLoaderTest {
  // The process id keeps test processes that run side by side from sharing, or deleting, each
  // other's folder.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("glyphreel-parts-" + std::to_string(::getpid()));
  void SetUp() override {
    std::filesystem::create_directories(folder);
    // The part refers to Main, which it does not declare itself, so it can be loaded only through
    // a file that supplies that object.
    write("rig", R"({"format": 1, "name": "rig", "marks": {"a": 1, "b": 1}, "list": [1],
                     "objects": [{"name": "Rig", "components": [{"type": "Probe", "fields": {"other": {"ref": "Main"}}}]}]})");
    write("nested", R"({"include": ["rig"], "objects": []})");
    // Cut off on purpose, so that the name is found but the text does not parse.
    write("broken", R"({"objects": [)");
    // The loader looks up included names here, so the setting is made after the files are in place
    // and before a scene is loaded.
    SceneLoader::set_include_folder(folder);
    // Two sections that show what the merge gave them.
    SceneLoader::register_section("marks", SceneLoader::SectionPhase::BeforeObjects,
                                  [](const nlohmann::json& j, SceneContext&, const std::string&) { marks() = j; });
    SceneLoader::register_section("list", SceneLoader::SectionPhase::BeforeObjects,
                                  [](const nlohmann::json& j, SceneContext&, const std::string&) { list() = j; });
  }
  // Static storage, because the registered handlers may outlive the fixture object. They capture
  // nothing and write here, and the test reads the merged section afterwards.
  static nlohmann::json& marks() {
    static nlohmann::json j;
    return j;
  }
  static nlohmann::json& list() {
    static nlohmann::json j;
    return j;
  }
  void TearDown() override {
    // The folder is a setting of the loader as a whole; left in place, it would point later tests
    // at a folder that is about to be deleted.
    SceneLoader::set_include_folder({});
    std::filesystem::remove_all(folder);
  }
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the text is on file
    // before the loader opens it.
    std::ofstream(folder / (name + ".json")) << text;
  }
};

TEST_F(IncludeTest, APartComesFirstItsReferencesReachTheFileAndTheFileWinsWhereBothDeclare) {
  testing::load_scene_text(engine, R"({"include": ["rig"], "marks": {"b": 2}, "list": [2], "objects": [{"name": "Main"}]})",
                           "main.json");
  // Objects merge key by key: a comes from the part, and for b the file's 2 replaces the part's 1.
  // Lists are joined instead, with the part's entries first.
  EXPECT_EQ(marks(), nlohmann::json::parse(R"({"a": 1, "b": 2})"));
  EXPECT_EQ(list(), nlohmann::json::parse("[1, 2]"));
  GameObject* rig = engine.find_object("Rig");
  ASSERT_NE(rig, nullptr);
  // Main is declared in the including file, so the reference inside the part was resolved after
  // the merge.
  EXPECT_EQ(engine.find(rig->get_component<Probe>()->other.id), engine.find_object("Main"));
  // The order of the roots shows that the part's objects are made before those of the file.
  EXPECT_EQ(engine.roots().front(), rig);
}

TEST_F(IncludeTest, ABadIncludeIsRefusedNamingThePartAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* message;
  };
  // A name that could act as a path is refused by its characters, and a part may not include
  // further parts, so includes stay one level deep. For the missing and the broken part the
  // fragment ends at the colon, leaving the detail after it open.
  const std::vector<Case> cases = {
      {R"({"include": "rig"})", "main.json: /include: expected an array of names"},
      {R"({"include": ["../rig"]})", "/include/0: an included part is named by letters, digits, '-' and '_' only, got \"../rig\""},
      {R"({"include": ["/etc/passwd"]})", "/include/0: an included part is named by"},
      {R"({"include": ["missing"]})", "/include/0: cannot include \"missing\": "},
      {R"({"include": ["nested"]})", "/include/0: the included part \"nested\" includes others"},
      {R"({"include": ["broken"]})", "/include/0: cannot include \"broken\": "},
  };
  for (const auto& c : cases) {
    const Result<int> loaded = SceneLoader::load_text(engine, c.text, "main.json");
    EXPECT_FALSE(loaded) << "accepted: " << c.text;
    EXPECT_NE(loaded.error().find(c.message), std::string::npos) << loaded.error();
  }
  // The name "rig" is valid and was found before, so the refusal below can come only from the
  // folder being unset.
  SceneLoader::set_include_folder({});
  const Result<int> without_folder = SceneLoader::load_text(engine, R"({"include": ["rig"]})", "main.json");
  EXPECT_FALSE(without_folder) << "accepted without a folder";
  EXPECT_NE(without_folder.error().find("no folder of scene parts"), std::string::npos) << without_folder.error();
}

}  // namespace
}  // namespace gr
