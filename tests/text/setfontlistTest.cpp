/*
 * Checks the path from a font bundle on disk to a graph's "fontList" variable. Enabling the
 * component sizes the list at once, the bundle loads over later frames, and the event "c01" marks
 * the end whether or not fonts were found. Element i holds the font named "fonts (i+1)", and a
 * font that cannot be had leaves its element as it was. The fixture sets up one such object and
 * waits for the event, while the last two tests load scenes that refer to bundle fonts or run the
 * catalogue through a graph.
 */
#include "text/setfontlist.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include "platform/render/RenderServices.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiServices.h"
#include "support/SceneLoading.h"
#include "text/TextTestSupport.h"

namespace gr {
namespace {

using testing::font_entry;
using testing::text_entry;

struct FontCatalogue : ::testing::Test {
  testing::TextWorld world;
  Engine& engine = world.engine;
  // Listens from before any catalogue exists, so even an event sent during enabling is recorded.
  testing::TextWorld::EventLog events;
  // The fallback list is static and would otherwise carry this test's fonts into the next one.
  ~FontCatalogue() override { Font::set_default_fallbacks({}); }  // the catalogue's fonts join them

  // An object with a graph (owning "fontList") and a setfontlist, enabled once the fields are set.
  StateGraph* graph = nullptr;
  setfontlist& add_catalogue(const std::string& folder, int count, bool with_graph = true) {
    GameObject& obj = engine.create_object("Fonts");
    // Inactive while it is being built: enabling reads the folder and the count and looks for the
    // graph, so all three must be in place first.
    obj.set_active(false);
    if (with_graph) {
      graph = &obj.add_component<StateGraph>();
      graph->variables().define("fontList", VariableKind::Array, VariableKind::EngineObject);
    }
    auto& list = obj.add_component<setfontlist>();
    list.folder_name = folder;
    list.count_fonts = count;
    obj.set_active(true);
    return list;
  }
  // Waits for the first "c01", within a limit of 300, then demands exactly one. A failed ASSERT
  // here leaves only this helper, so the calling test carries on with its own checks. The count
  // covers everything recorded so far, so a second wait in one test needs the events cleared
  // first.
  void run_until_ready() {
    engine.run_until([&] { return std::count(events.events.begin(), events.events.end(), "c01") > 0; }, 300);
    ASSERT_EQ(std::count(events.events.begin(), events.events.end(), "c01"), 1);
  }
  // Valid only after a graph with a "fontList" variable has been set up, since neither pointer is
  // checked.
  const Variable& font_list() const { return *graph->variables().find("fontList"); }
  // Null both for an empty element and for an asset that is not a font.
  FontPtr font_at(std::size_t i) const { return std::dynamic_pointer_cast<Font>(font_list().at(i).as_asset()); }
};

TEST_F(FontCatalogue, ABundleOfFiveLackingNumberThreeLeavesElementTwoEmpty) {
  testing::write_bundle(world.streaming / "fonts",
                        {font_entry("fonts (1).ttf"), font_entry("fonts (2).ttf", testing::kDejaVuSerif),
                         font_entry("fonts (4).ttf", testing::kLiberationSans), font_entry("fonts (5).ttf")});
  LogCapture log;
  add_catalogue("fonts", 5);
  run_until_ready();
  ASSERT_EQ(font_list().size(), 5u);
  // The gap does not shift later fonts: "fonts (4)" stays at element 3 and "fonts (5)" at element
  // 4.
  for (std::size_t i : {0u, 1u, 3u, 4u}) {
    ASSERT_TRUE(font_at(i)) << i;
    EXPECT_EQ(font_at(i)->name, "fonts (" + std::to_string(i + 1) + ")");
  }
  EXPECT_FALSE(font_list().at(2).as_asset());
  EXPECT_TRUE(log.contains(LogLevel::Warning, "no asset named \"fonts (3)\""));
  // The fonts stay usable after the bundle is unloaded at the end of the frame.
  engine.run(2);
  EXPECT_EQ(font_at(4)->request_characters("xy", 18, FontStyle::Normal), 2);
  // And they are the fallbacks of every font, in the catalogue's order.
  std::vector<std::string> fallbacks;
  for (const FontPtr& f : Font::default_fallbacks()) fallbacks.push_back(f->name);
  // Four names, not five: the missing font leaves a hole in the list but none in the fallbacks.
  EXPECT_EQ(fallbacks, (std::vector<std::string>{"fonts (1)", "fonts (2)", "fonts (4)", "fonts (5)"}));
}

TEST_F(FontCatalogue, TheListIsResizedAtOnceAndFilledOnlyAfterTheBundleHasLoaded) {
  testing::write_bundle(world.streaming / "fonts", {font_entry("fonts (1).ttf")});
  add_catalogue("fonts", 1);
  // No frame has run yet, so the size comes from enabling alone, and the element is still empty.
  EXPECT_EQ(font_list().size(), 1u);
  EXPECT_FALSE(font_list().at(0).as_asset());
  run_until_ready();
  EXPECT_TRUE(font_at(0));
}

TEST_F(FontCatalogue, ACountOfZeroGivesAnEmptyListAndStillSendsTheEvent) {
  testing::write_bundle(world.streaming / "fonts", {font_entry("fonts (1).ttf")});
  // The count decides the length, not the bundle, which does hold a font here.
  add_catalogue("fonts", 0);
  run_until_ready();
  EXPECT_EQ(font_list().size(), 0u);
}

TEST_F(FontCatalogue, AMissingBundleFillsNothingKeepsOldElementsAndStillSendsTheEvent) {
  LogCapture log;
  // Built by hand because the variable needs an old element before the component is enabled.
  GameObject& obj = engine.create_object("Fonts");
  obj.set_active(false);
  graph = &obj.add_component<StateGraph>();
  auto list_var = graph->variables().define("fontList", VariableKind::Array, VariableKind::EngineObject);
  FontPtr kept = Font::load(testing::kDejaVuSans).value();
  list_var->resize(1);
  list_var->set_at(0, Value(AssetPtr(kept)));
  auto& list = obj.add_component<setfontlist>();
  list.folder_name = "nothing-here";
  list.count_fonts = 3;
  obj.set_active(true);
  run_until_ready();
  // Growing from one element to three keeps element 0, the very same font object, and adds two
  // empty ones.
  ASSERT_EQ(font_list().size(), 3u);
  EXPECT_EQ(font_at(0), kept);
  EXPECT_FALSE(font_list().at(1).as_asset());
  EXPECT_TRUE(log.contains(LogLevel::Warning, "nothing-here"));
  EXPECT_FALSE(log.contains(LogLevel::Error, ""));
}

TEST_F(FontCatalogue, AFontThatFreeTypeCannotReadIsAWarningNamingItAndTheOthersLoad) {
  testing::write_bundle(world.streaming / "fonts",
                        {font_entry("fonts (1).ttf"), text_entry("fonts (2).ttf", "garbage, not glyphs")});
  LogCapture log;
  add_catalogue("fonts", 2);
  run_until_ready();
  EXPECT_TRUE(font_at(0));
  EXPECT_FALSE(font_list().at(1).as_asset());
  EXPECT_TRUE(log.contains(LogLevel::Warning, "the font \"fonts (2)\""));
}

// A folder or a pipe where the bundle should be is refused unread (a pipe would block the read for
// ever), and the catalogue still ends with "c01".
TEST_F(FontCatalogue, ABundleThatIsAFolderOrAPipeIsAWarningAndTheEventStillComes) {
  std::filesystem::create_directories(world.streaming / "folder");
  ASSERT_EQ(::mkfifo((world.streaming / "pipe").c_str(), 0600), 0);
  for (const char* name : {"folder", "pipe"}) {
    SCOPED_TRACE(name);
    // Without this the "c01" of the folder round would end the pipe round's wait at once, before
    // its own bundle had been tried.
    events.events.clear();
    LogCapture log;
    add_catalogue(name, 2);
    run_until_ready();
    EXPECT_EQ(font_list().size(), 2u);
    EXPECT_FALSE(font_list().at(0).as_asset());
    // The name doubles as the kind in the message, for instance "a pipe, not a bundle file".
    EXPECT_TRUE(log.contains(LogLevel::Warning, std::string("a ") + name + ", not a bundle file"));
    // Removes this round's object before the next one is made. The graph pointer must not be read
    // again until add_catalogue sets it anew.
    engine.destroy(graph->game_object());
    engine.step();
  }
}

TEST_F(FontCatalogue, WithoutABehaviourTheFirstGraphOnTheObjectIsTakenAndStored) {
  testing::write_bundle(world.streaming / "fonts", {font_entry("fonts (1).ttf")});
  setfontlist& list = add_catalogue("fonts", 1);
  // Already stored before the first frame, so the lookup belongs to enabling and not to the
  // loading.
  EXPECT_EQ(list.behavior.get(), graph);
  run_until_ready();
  EXPECT_TRUE(font_at(0));
}

TEST_F(FontCatalogue, ASecondEnableLoadsNothingAgain) {
  testing::write_bundle(world.streaming / "fonts", {font_entry("fonts (1).ttf")});
  setfontlist& list = add_catalogue("fonts", 1);
  run_until_ready();
  list.game_object().set_active(false);
  list.game_object().set_active(true);
  // Leaves a repeated load time to show itself. The events are not cleared, so a total of one
  // means the second enable sent nothing.
  engine.run(10);
  EXPECT_EQ(std::count(events.events.begin(), events.events.end(), "c01"), 1);
}

TEST_F(FontCatalogue, TheShippedBundleFillsTheCatalogueFromTheBuildsStreamingAssets) {
  Engine& e = engine;
  // Replaces the test's temporary folder, and must come before the catalogue is enabled so that
  // the load looks in the build's own assets.
  e.service<StreamingAssets>() = StreamingAssets(StreamingAssets::built_in());
  add_catalogue("fonts", 5);
  run_until_ready();
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(font_at(i)) << i;
}

}  // namespace
}  // namespace gr

namespace gr {
namespace {

// The part before the slash picks the bundle and the rest the asset, so "fonts/fonts (2)" is the
// asset "fonts (2)" in the bundle "fonts".
TEST(BundleFontsInScenes, AFontFieldNamesABundleFontAsBundleSlashAsset) {
  testing::TextWorld world;
  testing::write_bundle(world.streaming / "fonts", {font_entry("fonts (1).ttf"), font_entry("fonts (2).ttf")});
  const std::string scene = R"j({"objects": [
      {"name": "A", "components": [{"type": "Text", "fields": {"text": "a", "font": "fonts/fonts (2)"}}]},
      {"name": "B", "components": [{"type": "Text", "fields": {"text": "b", "font": "fonts/fonts (2)"}}]}]})j";
  testing::load_scene_text(world.engine, scene, "bundle.json", world.streaming.path());
  Text* a = world.engine.find_object("A")->get_component<Text>();
  Text* b = world.engine.find_object("B")->get_component<Text>();
  ASSERT_TRUE(a->font);
  EXPECT_EQ(a->font->name, "fonts (2)");
  // Pointer equality: both labels share one font object instead of loading a copy each.
  EXPECT_EQ(a->font, b->font);
  // A font the bundle lacks refuses the file, naming it.
  try {
    testing::load_scene_text(world.engine, R"j({"objects": [{"name": "C", "components": [{"type": "Text",
        "fields": {"font": "fonts/fonts (7)"}}]}]})j", "missing.json", world.streaming.path());
    // Reached only if loading did not throw.
    ADD_FAILURE() << "a missing bundle font was accepted";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("fonts (7)"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace gr

namespace gr {
namespace {

TEST(FontCatalogueScene, TheGraphPutsTheFourthCatalogueFontOnTheItemAndAlignsTheNote) {
  testing::TextWorld world;
  Engine& engine = world.engine;
  engine.service<StreamingAssets>() = StreamingAssets(StreamingAssets::built_in());
  // The rendering and UI services go in before the scene is loaded, as its objects include a
  // canvas with texts.
  RenderServices::install(engine);
  UiServices::install(engine);
  LogCapture log;
  testing::load_scene_file(engine, std::filesystem::path(GLYPHREEL_SOURCE_DIR) / "scenes" / "font-catalogue.json");
  engine.run(5);
  Text* label = engine.find_object("Canvas/Item/Label")->get_component<Text>();
  Text* note = engine.find_object("Canvas/Note")->get_component<Text>();
  ASSERT_TRUE(label->font);
  // Fourth by position as well as by name: with nothing missing, "fonts (4)" is element 3 of the
  // list.
  EXPECT_EQ(label->font->name, "fonts (4)");
  EXPECT_EQ(note->alignment, TextAnchor::MiddleRight);
  // The capture began before the scene was loaded, so errors from loading count as well as those
  // from the five frames.
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace gr
