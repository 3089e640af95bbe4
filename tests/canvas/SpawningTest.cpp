/*
 * Tests how objects are spawned from templates, handed back, reordered and created from a folder
 * of pictures. Scenes are given as JSON text, loaded into the fixture's engine and stepped one
 * frame at a time, and the results are read from the board, the object tree, the pool and the log.
 * An object named Flow carries the graph under test, and its current state tells whether an action
 * has finished. The number of frames matters, because actions and their transitions do not all
 * happen in the same one. Some tests call the pool directly to choose parent and place themselves.
 */
#include <filesystem>
#include <fstream>

#include "CanvasFixture.h"
#include "canvas/despawn.h"
#include "canvas/dragIMG.h"
#include "canvas/loadspriteandcreat.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/ResourceFolders.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

// The base fixture's constructor has already installed the board and the pool, so a scene can be
// loaded straight away.
struct Spawning : testing::CanvasFixture {
  ObjectPool& pool() { return engine().service<ObjectPool>(); }
  // Inactive objects too (templates): the root by name, the rest below it.
  GameObject& at(std::string_view path) {
    // "Canvas2/Template" splits into the root "Canvas2" and the rest "Template". Without a slash
    // the position is npos and the whole path is the root's name. The root must be active to be
    // found; what lies below it need not be.
    const std::size_t slash = path.find('/');
    GameObject* o = engine().find_object(path.substr(0, slash));
    if (o && slash != std::string_view::npos) o = o->find_child(path.substr(slash + 1));
    // A reference cannot be null, so a mistyped path throws, and the test fails with the path in
    // its message.
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  // The objects are pasted inside a JSON array, so several must come already joined by commas. The
  // default board declares the two variables that the spawning actions bind to.
  static std::string scene(const std::string& objects,
                           const std::string& board = R"({"item": "gameObject", "where": "vector3"})") {
    return R"({"format": 1, "board": )" + board + R"(, "objects": [)" + objects + "]}";
  }
  void load(const std::string& objects) { testing::load_scene_text(engine(), scene(objects), "spawn.json"); }
  void load(const std::string& objects, const std::string& board) {
    testing::load_scene_text(engine(), scene(objects, board), "spawn.json");
  }
  // The board's scene-object variable.
  GameObject* board_object(std::string_view name) {
    // Goes through the first graph on Flow, so the scene needs such an object and the board must
    // declare the name. A variable that was never set gives a null pointer.
    const ObjectRef r = first_graph(at("Flow"))->variable(name, VariableKind::SceneObject)->value().as_object();
    return engine().find(r.id);
  }
};

// The template is inactive, so an active object showing its text must be a copy. There is no
// trailing comma; a test that adds objects begins its own text with one.
constexpr const char* kTemplate = R"(
  {"name": "Canvas2", "rect": {"size": [200, 200]}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Template", "active": false, "rect": {"size": [40, 20]},
     "components": [{"type": "Text", "fields": {"text": "template"}}, {"type": "creatText"}, {"type": "dragIMG"}]}
  ]})";

TEST_F(Spawning, PoolCreatStoresTheCopyAndFinishesOneFrameLater) {
  load(std::string(kTemplate) + R"(,
    {"name": "Flow", "components": [{"type": "StateGraph", "graph": {"states": [
      {"name": "Spawn", "actions": [{"type": "poolCreat", "gObject": {"var": "item"},
        "itemTemplate": {"ref": "Canvas2/Template"}, "pos": [30, 40, 0], "rot": {"var": "where"}}],
       "transitions": {"FINISHED": "Done"}},
      {"name": "Done"}]}}]})");
  // One frame enters Spawn and makes the copy. The transition waits for the next frame, which is
  // why the state is checked twice.
  frame();
  GameObject* copy = board_object("item");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &at("Canvas2/Template"));
  EXPECT_TRUE(copy->active_self());
  EXPECT_EQ(copy->parent(), nullptr) << "the graph places it; the pool puts it at the top of the scene";
  EXPECT_EQ(copy->transform().position(), (Vec3{30, 40, 0}));
  EXPECT_NE(copy->get_component<dragIMG>(), nullptr);
  EXPECT_EQ(first_graph(at("Flow"))->current_state(), "Spawn");
  frame();
  EXPECT_EQ(first_graph(at("Flow"))->current_state(), "Done");
}

TEST_F(Spawning, PoolCreatWithoutATemplateLogsAndStillFinishes) {
  // Same graph with itemTemplate left out. The action must still finish, or the graph would stay
  // in Spawn for good.
  load(R"({"name": "Flow", "components": [{"type": "StateGraph", "graph": {"states": [
      {"name": "Spawn", "actions": [{"type": "poolCreat", "gObject": {"var": "item"}, "rot": {"var": "where"}}],
       "transitions": {"FINISHED": "Done"}},
      {"name": "Done"}]}}]})");
  frame();
  EXPECT_EQ(board_object("item"), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "the template is empty"));
  frame();
  EXPECT_EQ(first_graph(at("Flow"))->current_state(), "Done");
}

TEST_F(Spawning, PoolCreatRefusesAnUnboundRot) {
  // gObject is bound properly, which leaves the literal rot as the reason for the refusal: rot
  // takes a variable, not a value written in the scene.
  EXPECT_FALSE(SceneLoader::load_text(engine(), scene(R"({"name": "Flow", "components": [{"type": "StateGraph", "graph": {"states": [
      {"name": "Spawn", "actions": [{"type": "poolCreat", "gObject": {"var": "item"}, "rot": [0, 0, 0]}]}]}}]})"),
                                       "spawn.json"));
}

TEST_F(Spawning, ASpawnAfterADespawnReturnsTheSameCopyWithItsOldContentAtTheNewPlace) {
  load(kTemplate);
  const GameObject& tmpl = at("Canvas2/Template");
  GameObject* first = pool().spawn(&tmpl, {10, 10, 0}, {}, &at("Canvas2"));
  // Scale, text and the child below are changes made after spawning; each is looked for again once
  // the copy has been reused.
  first->transform().set_local_scale({2, 3, 1});
  first->get_component<Text>()->text = "hello";
  GameObject& child = engine().create_object("Sticker", first);
  pool().despawn(*first);
  EXPECT_FALSE(first->active_self());
  // Idle copies are counted per template, so the same template has to be passed to find this one
  // again.
  EXPECT_EQ(pool().idle_count(tmpl), 1u);
  // A null parent puts the copy at the top of the scene, although it was under Canvas2 before.
  GameObject* again = pool().spawn(&tmpl, {70, 80, 0}, {0, 0, 15}, nullptr);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->active_self());
  EXPECT_EQ(again->transform().position(), (Vec3{70, 80, 0}));
  EXPECT_NEAR(again->transform().world_euler().z, 15, 1e-4);
  // Only place, rotation, parent and the active flag are set anew on reuse. Whoever spawns must
  // reset scale, content and children if they matter.
  EXPECT_EQ(again->transform().local_scale(), (Vec3{2, 3, 1}));
  EXPECT_EQ(again->get_component<Text>()->text, "hello");
  EXPECT_EQ(child.parent(), again);
  // With none waiting, the next spawn is a new copy of the template as it is.
  GameObject* fresh = pool().spawn(&tmpl, {}, {}, nullptr);
  EXPECT_NE(fresh, first);
  EXPECT_EQ(fresh->get_component<Text>()->text, "template");
}

TEST_F(Spawning, DespawnOfAnObjectThePoolDidNotMakeDestroysIt) {
  // Nothing ever assigns item, so the action falls back to the object that carries the graph. Flow
  // came from the scene and has no template to be returned to, hence it is destroyed.
  load(std::string(kTemplate) + R"(,
    {"name": "Flow", "components": [{"type": "StateGraph", "graph": {"events": ["go"], "states": [
      {"name": "Idle", "transitions": {"go": "Remove"}},
      {"name": "Remove", "actions": [{"type": "despawn", "gameObect": {"var": "item"}}]}]}}]})");
  frame();
  first_graph(at("Flow"))->send_event("go");
  frame();
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
  // Looked up by name, because pointers to the object or its graph are no longer valid here.
  EXPECT_EQ(engine().find_object("Flow"), nullptr) << "the graph's own object, placed by the scene, is gone";
}

TEST_F(Spawning, DespawnWithAnEmptyObjectHandsBackTheGraphsOwnObjectAndNamesItInTheVariable) {
  load(kTemplate);
  const GameObject& tmpl = at("Canvas2/Template");
  GameObject* copy = pool().spawn(&tmpl, {}, {}, &at("Canvas2"));
  // The graph is built in code because it has to sit on the pooled copy, which exists only after
  // the spawn.
  StateGraph& g = copy->add_component<StateGraph>();
  g.add_event("go");
  const std::size_t idle = g.add_state("Idle");
  const std::size_t remove = g.add_state("Remove");
  VariablePtr item = g.variables().define("item", VariableKind::SceneObject);
  // The cast to a reference throws if the registry creates another type under this name.
  auto& action = dynamic_cast<despawn&>(g.add_action(remove, ActionRegistry::instance().create("despawn")));
  action.item.bind(item);
  g.add_transition(idle, "go", remove);
  // Lets the graph enter Idle first, so that the event meets a state with a transition for it.
  frame();
  g.send_event("go");
  frame();
  EXPECT_FALSE(copy->active_self());
  EXPECT_EQ(pool().idle_count(tmpl), 1u);
  // The copy is inactive but not destroyed, so the variable can still refer to it.
  EXPECT_EQ(item->value().as_object(), copy->ref());
}

TEST_F(Spawning, SetSortBringsTheTargetsToTheFrontInTheOrderTheyCame) {
  // Three sorting states follow one another, each left through FINISHED. Plain has no rect and
  // stands for a target that cannot be sorted.
  load(R"(
    {"name": "Canvas2", "rect": {"size": [200, 200]}, "components": [{"type": "Canvas"}], "children": [
      {"name": "A", "rect": {}}, {"name": "B", "rect": {}}, {"name": "C", "rect": {}}, {"name": "D", "rect": {}}]},
    {"name": "Plain"},
    {"name": "Flow", "components": [{"type": "StateGraph", "graph": {"events": ["a", "b", "plain"], "states": [
      {"name": "Idle", "transitions": {"a": "SortA"}},
      {"name": "SortA", "actions": [{"type": "SetSort", "targetSort": {"ref": "Canvas2/A"}}],
       "transitions": {"FINISHED": "SortB"}},
      {"name": "SortB", "actions": [{"type": "SetSort", "targetSort": {"ref": "Canvas2/B"}}],
       "transitions": {"FINISHED": "SortPlain"}},
      {"name": "SortPlain", "actions": [{"type": "SetSort", "targetSort": {"ref": "Plain"}}],
       "transitions": {"FINISHED": "Done"}},
      {"name": "Done"}]}}]})");
  frame();
  first_graph(at("Flow"))->send_event("a");
  frame();
  auto order = [&] {
    std::string names;
    for (GameObject* c : at("Canvas2").children()) names += c->name();
    return names;
  };
  EXPECT_EQ(order(), "ABCD") << "nothing moves in the frame the state is entered";
  // Starting from ABCD, moving A to the end gives BCDA, and moving B then gives CDAB. The four
  // frames also cover the state for Plain.
  frames(4);
  EXPECT_EQ(order(), "CDAB") << "B, brought forward last, is drawn in front of A, both in front of the rest";
  EXPECT_EQ(first_graph(at("Flow"))->current_state(), "Done") << "a target without a rect changed nothing and finished";
}

// A resource folder of three pictures and a text file, and a picker whose tiles show them.
TEST_F(Spawning, APickerGetsOneCaptionedTilePerSpriteOfTheFolder) {
  testing::TempFolder root;
  std::filesystem::create_directories(root.path() / "tiles");
  Bitmap pixel(2, 2);
  // Written in an order that is not alphabetical, while the expected captions are, so the tiles
  // have to be sorted by name.
  for (const char* name : {"moon", "cloud", "star"}) EXPECT_TRUE(ImageCodec::write_png(pixel, root.path() / "tiles" / (std::string(name) + ".png")).ok());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // folder is read. It must not produce a fourth tile.
  std::ofstream(root.path() / "tiles" / "readme.txt") << "not a picture";
  // Installed before the scene is loaded, so the folder can already be resolved when the picker
  // starts.
  engine().install_service(std::make_unique<ResourceFolders>(root.path()));
  load(R"(
    {"name": "Canvas2", "rect": {"size": [200, 200]}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Tile", "active": false, "rect": {}, "components": [{"type": "Image"}],
       "children": [{"name": "Caption", "rect": {}, "components": [{"type": "Text"}]}]},
      {"name": "Picker", "rect": {}, "components": [
        {"type": "loadspriteandcreat", "fields": {"inputFolder": "tiles", "tileTemplate": {"ref": "Canvas2/Tile"}}}]}]})");
  EXPECT_TRUE(at("Canvas2/Picker").children().empty()) << "the tiles come at the end of the frame";
  frame();
  frame();
  std::vector<std::string> captions;
  for (GameObject* tile : at("Canvas2/Picker").children()) {
    // ASSERT rather than EXPECT: without a sprite the tile is not a finished one, and its caption
    // is not worth reading.
    ASSERT_NE(tile->get_component<Image>()->sprite, nullptr);
    captions.push_back(tile->get_component_in_children<Text>()->text);
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"cloud", "moon", "star"}));
}

TEST_F(Spawning, ATileTemplateWithoutAnImageStopsThePickerWithAnError) {
  testing::TempFolder root;
  std::filesystem::create_directories(root.path() / "tiles");
  EXPECT_TRUE(ImageCodec::write_png(Bitmap(2, 2), root.path() / "tiles" / "moon.png").ok());
  engine().install_service(std::make_unique<ResourceFolders>(root.path()));
  load(R"(
    {"name": "Canvas2", "rect": {"size": [200, 200]}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Tile", "active": false, "rect": {}, "components": [{"type": "Text"}]},
      {"name": "Picker", "rect": {}, "components": [
        {"type": "loadspriteandcreat", "fields": {"inputFolder": "tiles", "tileTemplate": {"ref": "Canvas2/Tile"}}}]}]})");
  frames(2);
  EXPECT_TRUE(log.contains(LogLevel::Error, "has no image on its root object"));
}

}  // namespace
}  // namespace gr
