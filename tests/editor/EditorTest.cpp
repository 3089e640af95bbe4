// The composition editor as a person drives it: adding, selecting, typing, layering, deleting and
// undoing, by its operations and by pointer.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "editor/EditorFixture.h"
#include "editor/ItemPlacement.h"
#include "platform/engine/ObjectLayers.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/Camera.h"
#include "platform/services/GalleryPicker.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputScript.h"
#include "platform/graph/Board.h"
#include "recording/CaptureTarget.h"
#include "support/TempFolder.h"
#include "platform/ui/Text.h"

namespace gr {
namespace {

using testing::EditorFixture;

// The comparisons are strict, so boxes that merely share an edge do not overlap: spans 0 to 10 and
// 10 to 20 fail at 10 < 10.
bool overlap(const PlacementBox& a, const PlacementBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_F(EditorFixture, EachNewTextItemIsSelectedInFrontAndCoversNoEarlierOne) {
  // No frame runs between the additions, so each placement has to account for items added within
  // the same frame.
  for (int i = 0; i < 3; ++i) editor->add_text();
  frames(1);
  const Composition& c = editor->committed();
  ASSERT_EQ(c.items.size(), 3u);
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = a + 1; b < 3; ++b)
      EXPECT_FALSE(overlap(item_box(c.items[a]), item_box(c.items[b]))) << "items " << a << " and " << b;
  GameObject* last = editor->object_of(c.items.back().id);
  EXPECT_EQ(editor->selected_id(), c.items.back().id);
  // Later children are drawn over earlier ones, so the last child is the front item.
  EXPECT_EQ(last, engine->find_object("Composition")->children().back()) << "the newest is drawn in front";
  // The selection's handles and frame ride on the item, on the editor-only layer.
  GameObject* scale = last->find_child("Scale");
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->layer(), kEditorOnlyLayer);
  EXPECT_EQ(last->find_child("Rotate")->layer(), kEditorOnlyLayer);
  EXPECT_EQ(last->find_child("Selection Frame")->layer(), kEditorOnlyLayer);
  // The item keeps the default layer while its handles sit on the editor-only one; that difference
  // lets a capture show the item without them.
  EXPECT_EQ(last->layer(), kDefaultLayer);
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(EditorFixture, TypingReplacesThePlaceholderThenEditsTheTextInAnyScript) {
  editor->add_text();
  const int id = editor->selected_id();
  editor->type_text("Hello");
  editor->type_text(" world");
  editor->new_line();
  editor->type_text("مرحبا");
  // Each of these Arabic letters takes two bytes in UTF-8, so removing a single byte would leave
  // broken text.
  editor->backspace();  // one character, not one byte
  frames(1);
  EXPECT_EQ(editor->committed().find(id)->text, "Hello world\nمرحب");
  // The composition and the scene's text component are checked separately, because an edit has to
  // reach both.
  EXPECT_EQ(editor->object_of(id)->get_component<Text>()->text, "Hello world\nمرحب");
  // Key names act like the direct calls: this one takes one more letter, and "Return" adds a line
  // as `new_line` does.
  editor->press_key("Backspace");
  editor->press_key("Return");
  editor->type_text("😀");
  EXPECT_EQ(editor->committed().find(id)->text, "Hello world\nمرح\n😀");
  // One run of typing is one step: undo goes back to the fresh item, then to none.
  ASSERT_TRUE(editor->undo());
  // The new lines and backspaces belong to the same run as the typed text, so a single undo passes
  // over them all and brings the placeholder back.
  EXPECT_EQ(editor->committed().find(id)->text, "Text");
  ASSERT_TRUE(editor->undo());
  EXPECT_TRUE(editor->committed().items.empty());
  // With nothing left to undo the call reports false.
  EXPECT_FALSE(editor->undo());
}

TEST_F(EditorFixture, ATextItemsFrameGrowsAndShrinksWithWhatIsTyped) {
  editor->add_text();
  const int id = editor->selected_id();
  // Copied by value, because later edits change the item that `find` points to.
  const Vec2 fresh = editor->committed().find(id)->size;
  editor->type_text("A line much longer than the placeholder was");
  const Vec2 long_line = editor->committed().find(id)->size;
  EXPECT_GT(long_line.x, fresh.x) << "the frame holds the whole line";
  editor->new_line();
  editor->type_text("and a second one");
  EXPECT_GT(editor->committed().find(id)->size.y, long_line.y) << "and every line";
  // The second line is shorter than the first, so it adds height and leaves the width alone.
  EXPECT_EQ(editor->committed().find(id)->size.x, long_line.x) << "the widest line sets the width";
  // The text holds 43 + 1 + 16 = 60 characters, counting the new line, so this empties it. The
  // frame of an empty text still has to keep some width.
  for (int i = 0; i < 60; ++i) editor->backspace();
  EXPECT_GT(editor->committed().find(id)->size.x, 0);
  EXPECT_LT(editor->committed().find(id)->size.x, long_line.x) << "a shorter text, a smaller frame";
  frames(1);
  EXPECT_EQ(editor->object_of(id)->transform().rect().size_delta, editor->committed().find(id)->size);
}

TEST_F(EditorFixture, ScriptedKeyboardInputReachesTheItemAPressSelected) {
  editor->add_text();
  const int first = editor->selected_id();
  // Adding a second item moves the selection to it, so the scripted press really has to change the
  // selection back.
  editor->add_text();
  frames(1);
  const Vec2 at = on_screen(first);
  // Script frames are absolute engine frame numbers, so they start at the frame about to run.
  // Typing waits until f + 1, after the press and release at f have selected the item.
  const std::int64_t f = engine->time().frame_count + 1;
  const std::string script = "[{\"frame\": " + std::to_string(f) + ", \"press\": [" + std::to_string(at.x) + ", " +
                             std::to_string(at.y) + "]}, {\"frame\": " + std::to_string(f) + ", \"release\": [" +
                             std::to_string(at.x) + ", " + std::to_string(at.y) + "]}, " +
                             "{\"frame\": " + std::to_string(f + 1) + ", \"type\": \"Hé\"}, " +
                             "{\"frame\": " + std::to_string(f + 2) + ", \"key\": \"Backspace\"}, " +
                             "{\"frame\": " + std::to_string(f + 3) + ", \"key\": \"Enter\"}, " +
                             "{\"frame\": " + std::to_string(f + 4) + ", \"type\": \"नमस्ते\"}]";
  auto parsed = InputScript::parse(script, "keyboard script");
  ASSERT_TRUE(parsed) << parsed.error();
  std::move(parsed).value().play(*engine);
  // The last event is at f + 4, so eight frames play the whole script.
  frames(8);
  EXPECT_EQ(editor->selected_id(), first);
  // "Hé" replaces the placeholder, Backspace removes the accented letter as one character, and
  // Enter starts the second line.
  EXPECT_EQ(editor->committed().find(first)->text, "H\nनमस्ते");
  EXPECT_EQ(editor->committed().items.back().text, "Text") << "the other item heard nothing";
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(EditorFixture, TypingWithoutATextItemSelectedChangesNothing) {
  // A new picture is selected at once, so the first typing below meets a selected item that holds
  // no text, and the later typing meets no selection.
  editor->add_picture(engine->find_object("Editor") ? Sprite::whole(Texture2D::create(40, 20)) : nullptr);
  const Composition before = editor->committed();
  editor->type_text("lost");
  editor->backspace();
  editor->deselect();
  editor->type_text("lost");
  EXPECT_EQ(editor->committed(), before);
  // The one step is the added picture; edits that are ignored leave nothing to undo.
  EXPECT_EQ(editor->undo_depth(), 1u);
}

TEST_F(EditorFixture, APressSelectsTheItemUnderThePointerAndOneOnTheBackgroundClearsIt) {
  editor->add_text();
  const int first = editor->selected_id();
  editor->add_text();
  const int second = editor->selected_id();
  frames(1);
  tap(on_screen(first));
  EXPECT_EQ(editor->selected_id(), first);
  // A corner of the screen well away from both items, which lie near the middle.
  tap({5, 5});
  // Id 0 stands for no selection.
  EXPECT_EQ(editor->selected_id(), 0);
  EXPECT_EQ(editor->object_of(first)->find_child("Scale"), nullptr) << "the handles left with the selection";
  tap(on_screen(second));
  EXPECT_EQ(editor->selected_id(), second);
}

TEST_F(EditorFixture, ADragMovesTheItemAndIsOneUndoStep) {
  editor->add_text();
  const int id = editor->selected_id();
  frames(1);
  const Vec2 from = editor->committed().find(id)->position;
  // The add already left a step, so the drag is judged by the change in depth and not by its
  // absolute value.
  const std::size_t depth = editor->undo_depth();
  // The drag begins past the threshold, at the first move; from there the item follows.
  const Vec2 start = on_screen(id);
  pointer().press(start);
  frames(1);
  pointer().move(start + Vec2{6, 0});
  frames(1);
  pointer().move(start + Vec2{106, -60});
  frames(1);
  EXPECT_EQ(editor->undo_depth(), depth) << "no step while the pointer is held";
  pointer().release(start + Vec2{106, -60});
  frames(1);
  const Vec2 to = editor->committed().find(id)->position;
  // The first 6 pixels go into passing the threshold of 5, and the drag starts there: 106 - 6 =
  // 100. The vertical move comes wholly after the start, so all of -60 counts.
  EXPECT_NEAR(to.x - from.x, 100, 1e-3);
  EXPECT_NEAR(to.y - from.y, -60, 1e-3);
  EXPECT_EQ(editor->undo_depth(), depth + 1);
  ASSERT_TRUE(editor->undo());
  EXPECT_EQ(editor->committed().find(id)->position, from);
  // No frame runs after the undo, so the scene object has to be put back by the undo itself.
  EXPECT_EQ(editor->object_of(id)->transform().rect().anchored_position, from);
}

// Every edit is undone by one undo, back to exactly what was there before it.
TEST_F(EditorFixture, EveryEditIsUndoneByOneUndo) {
  const SpritePtr picture = Sprite::whole(Texture2D::create(60, 30));
  struct Case {
    const char* name;
    bool on_picture;  // the edit acts on the picture item, else on the text item
    std::function<void()> edit;
  };
  // The edits run one after another on one composition. Since each is undone before the next
  // begins, they all start from the same text and picture, even after "delete" and "clear all".
  const std::vector<Case> cases = {
      {"add text", false, [&] { editor->add_text(); }},
      {"type", false, [&] { editor->type_text("ab"); }},
      {"backspace", false, [&] { editor->backspace(); }},
      {"new line", false, [&] { editor->new_line(); }},
      {"text colour", false, [&] { editor->set_colour({1, 0, 0, 1}); }},
      {"alignment", false, [&] { editor->set_alignment(2); }},
      {"text size", false, [&] { editor->set_text_size(30); }},
      {"preset", false, [&] { editor->set_preset("pop"); }},
      {"duplicate", false, [&] { editor->duplicate_selected(); }},
      {"bring to front", false, [&] { editor->bring_to_front(); }},
      {"delete", false, [&] { editor->delete_selected(); }},
      {"add picture", true, [&] { editor->add_picture(picture); }},
      {"picture tint", true, [&] { editor->set_colour({0, 0, 1, 0.5f}); }},
      {"background colour", true, [&] { editor->set_background_colour({0, 0.5f, 0, 1}); }},
      {"background picture", true, [&] { editor->set_background_sprite(picture); }},
      {"square", true, [&] { editor->set_square(true); }},
      {"clear all", true, [&] { editor->clear_all(); }},
  };
  editor->add_text();
  editor->type_text("first");
  const int text_id = editor->selected_id();
  // Added after the text, so the text lies behind it and "bring to front" has something to change.
  editor->add_picture(picture);
  const int picture_id = editor->selected_id();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selected anew for each case, because edits such as adding, duplicating and deleting move the
    // selection. The lookup by id also relies on undo bringing items back under their old ids.
    editor->select_item(c.on_picture ? picture_id : text_id);
    const Composition before = editor->committed();
    c.edit();
    frames(1);
    // Without this an edit that did nothing would pass, since undo could then remove some earlier
    // step unnoticed.
    EXPECT_NE(editor->committed(), before) << "the edit changed nothing";
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(editor->committed(), before);
    // `committed` is the stored composition and `current` reflects the scene, so an undo that
    // restored just one of them fails here.
    EXPECT_EQ(editor->current(), before) << "the scene is back as well";
    frames(1);
  }
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(EditorFixture, UndoGoesBackAtLeastTwentySteps) {
  editor->add_text();
  const Composition start = editor->committed();
  // Unlike a run of typing, repeated colour changes are not merged: 25 calls make 25 steps, and
  // the 25 undos below land exactly on the start.
  for (int i = 0; i < 25; ++i) editor->set_colour({i / 25.0f, 0, 0, 1});
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(editor->undo()) << "step " << i;
  EXPECT_EQ(editor->committed(), start);
  // The oldest steps go once the stack is full.
  for (int i = 0; i < static_cast<int>(CompositionEditor::kUndoSteps) + 10; ++i) editor->set_colour({0, i / 100.0f, 0, 1});
  // Ten more edits than the stack holds, each with a different colour, leave it exactly at its
  // limit.
  EXPECT_EQ(editor->undo_depth(), CompositionEditor::kUndoSteps);
}

TEST_F(EditorFixture, DeletingTheSelectedItemTakesItsHandlesAway) {
  editor->add_text();
  editor->add_text();
  const int id = editor->selected_id();
  // The key acts on the selected item, as `delete_selected` does.
  editor->press_key("Delete");
  frames(1);
  EXPECT_EQ(editor->selected_id(), 0);
  EXPECT_EQ(editor->committed().items.size(), 1u);
  EXPECT_EQ(editor->object_of(id), nullptr);
  // The handles are kept for the next selection.
  editor->select_item(editor->committed().items.front().id);
  // The handles ride as children of the selected item, so they have to leave it before its object
  // is destroyed; otherwise this selection would find none to attach.
  EXPECT_NE(editor->selected_object()->find_child("Scale"), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(EditorFixture, ADuplicateIsSelectedInFrontAndOffset) {
  editor->add_text();
  editor->type_text("twice");
  // A copy, not a reference: duplicating adds to the item list, which may move its elements in
  // memory. The reference to the duplicate is taken afterwards for the same reason.
  const ComposedItem original = editor->committed().items.front();
  editor->duplicate_selected();
  const ComposedItem& copy = editor->committed().items.back();
  EXPECT_NE(copy.id, original.id);
  EXPECT_EQ(editor->selected_id(), copy.id);
  EXPECT_EQ(copy.text, "twice");
  // The y axis points up, so the duplicate sits 40 to the right of the original and 40 below it.
  EXPECT_EQ(copy.position, (original.position + Vec2{40, -40}));
}

TEST_F(EditorFixture, WhatTheSceneComposedBecomesEditable) {
  // Replaces the scene that setup opened. Of the three children, the image stretched over the
  // whole canvas is taken as the background, which leaves two items.
  open_scene(testing::editor_scene("", R"([
    {"name": "Background", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "components": [{"type": "Image", "fields": {"color": "#102030", "raycastTarget": false}}]},
    {"name": "Words", "rect": {"size": [600, 150], "anchoredPosition": [0, 100]},
     "components": [{"type": "Text", "fields": {"text": "Glyphreel", "font": "sans", "fontSize": 90, "raycastTarget": false}}]},
    {"name": "Flower", "rect": {"size": [100, 100], "anchoredPosition": [-400, -200]},
     "components": [{"type": "Image", "fields": {"sprite": "flower"}}]}])"));
  const Composition& c = editor->committed();
  ASSERT_EQ(c.items.size(), 2u);
  EXPECT_EQ(c.items[0].text, "Glyphreel");
  EXPECT_EQ(c.items[1].kind, ItemKind::Picture);
  EXPECT_EQ(c.background, (Color{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1}));
  frames(1);
  // "Words" is at (0, 100) from the centre, so at 640 + 0 and 360 + 100 on the screen. Its text
  // was declared with `raycastTarget` false, yet the press has to find it.
  tap({640, 460});
  EXPECT_EQ(editor->selected_id(), c.items[0].id) << "a press selects it";
  editor->type_text(" clips");
  // Typing appends here, because the text came from the scene and is not a fresh placeholder.
  EXPECT_EQ(engine->find_object("Composition/Words")->get_component<Text>()->text, "Glyphreel clips");
  // Clear of both items: "Words" spans x 340 to 940 and "Flower" is centred at (240, 160).
  tap({20, 700});
  EXPECT_EQ(editor->selected_id(), 0) << "a press on the background clears the selection";
}

TEST_F(EditorFixture, ATapOnAPickerTileAddsItsPictureSelected) {
  // The picker canvas sorts above the composition. The tile is anchored to the bottom-left corner
  // and covers 10 to 90 on both axes, so the tap at (50, 50) hits its centre.
  open_scene(testing::editor_scene(R"(,
    {"name": "Picker", "rect": {"size": [1280, 720]}, "components": [{"type": "Canvas", "fields": {"sortingOrder": 1}}],
     "children": [{"name": "Tile", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "size": [80, 80], "anchoredPosition": [50, 50]},
                   "components": [{"type": "Image", "fields": {"sprite": "flower"}},
                                  {"type": "pictureTile", "fields": {"editor": {"ref": "Editor"}}}]}]})"));
  tap({50, 50});
  ASSERT_EQ(editor->committed().items.size(), 1u);
  const ComposedItem& item = editor->committed().items.front();
  EXPECT_EQ(item.kind, ItemKind::Picture);
  // The item holds the very sprite that the tile shows, not a copy of its pixels.
  EXPECT_EQ(item.picture, engine->find_object("Picker/Tile")->get_component<Image>()->sprite);
  EXPECT_EQ(editor->selected_id(), item.id);
  // The longer side of an added picture is limited to 300.
  EXPECT_LE(std::max(item.size.x, item.size.y), 300);
}

// The graph wiring an app uses: the gallery's picture into a new item, or into the background.
TEST_F(EditorFixture, AGalleryPictureBecomesAnItemOrTheBackgroundThroughTheGraphs) {
  // Each event leads from Idle to a pick state, whose action stores the texture in `picture` and
  // sends "loaded" or "failed". On "loaded" the next state passes the texture to an editor
  // operation and then returns to Idle.
  open_scene(testing::editor_scene(R"(,
    {"name": "Gallery", "components": [{"type": "StateGraph", "graph": {"name": "gallery",
      "events": ["item", "background", "loaded", "failed"], "variables": {"picture": "texture", "toBackground": "bool"},
      "states": [
        {"name": "Idle", "transitions": {"item": "PickItem", "background": "PickBackground"}},
        {"name": "PickItem", "actions": [{"type": "GetImageFromGallery", "LoadedTexture": {"var": "picture"}, "loaded": "loaded", "failed": "failed"}],
         "transitions": {"loaded": "AddItem", "failed": "Idle"}},
        {"name": "AddItem", "actions": [{"type": "CallOperation", "target": {"ref": "Editor"}, "component": "CompositionEditor",
                                         "operation": "addTexture", "arguments": [{"var": "picture"}]}],
         "transitions": {"FINISHED": "Idle"}},
        {"name": "PickBackground", "actions": [{"type": "GetImageFromGallery", "LoadedTexture": {"var": "picture"}, "loaded": "loaded", "failed": "failed"}],
         "transitions": {"loaded": "SetBackground", "failed": "Idle"}},
        {"name": "SetBackground", "actions": [{"type": "CallOperation", "target": {"ref": "Editor"}, "component": "CompositionEditor",
                                               "operation": "setBackgroundPicture", "arguments": [{"var": "picture"}]}],
         "transitions": {"FINISHED": "Idle"}}]}}]})"));
  const std::string flower = std::string(GLYPHREEL_SOURCE_DIR) + "/assets/pictures/flower.png";
  GalleryPicker& picker = engine->service<GalleryPicker>();
  StateGraph* gallery = engine->find_object("Gallery")->get_component<StateGraph>();
  // Queued before the event is sent, so that the pick action finds an answer waiting when its
  // state is entered.
  picker.queue_pick(flower);
  gallery->send_event("item");
  // The picture may take several frames to arrive, so the test polls for up to 120 frames instead
  // of counting on a fixed delay.
  ASSERT_TRUE(engine->run_until([&] { return !editor->committed().items.empty(); }, 120));
  const ComposedItem& item = editor->committed().items.front();
  EXPECT_EQ(item.kind, ItemKind::Picture);
  EXPECT_EQ(editor->selected_id(), item.id);
  // Each pick request needs its own queued answer.
  picker.queue_pick(flower);
  gallery->send_event("background");
  ASSERT_TRUE(engine->run_until([&] { return editor->committed().background_picture != nullptr; }, 120));
  // Both pictures come from the same file, so equal widths show that the background received the
  // picked one.
  EXPECT_EQ(editor->committed().background_picture->texture()->width(), item.picture->texture()->width());
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(EditorFixture, EveryCaptureTextureIsMarkedSoNoHandleReachesIt) {
  CaptureTarget* view = engine->find_object("Recording Camera")->get_component<CaptureTarget>();
  ASSERT_NE(view->texture(), nullptr);
  EXPECT_TRUE(view->texture()->capture) << "the MP4's full-size capture";
  Camera* camera = engine->find_object("Recording Camera")->get_component<Camera>();
  // Switching to half size may bring in a different texture, so the mark is checked again here and
  // once more after the restore.
  EXPECT_TRUE(view->use_half_size(*camera)->capture) << "the GIF's half-size capture";
  view->restore();
  EXPECT_TRUE(view->texture()->capture);
}

TEST_F(EditorFixture, AnUnknownPresetIsRefusedNamingTheKnownOnes) {
  editor->add_text();
  // `FAIL` records the failure and returns from the test; it does not throw by default, so the
  // handler below does not swallow it.
  try {
    editor->set_preset("spin");
    FAIL() << "accepted";
  } catch (const std::exception& e) {
    // The message has to list valid presets; "typewriter" is looked for as one of them.
    EXPECT_NE(std::string(e.what()).find("typewriter"), std::string::npos) << e.what();
  }
  editor->set_preset("none");
  EXPECT_EQ(editor->committed().items.front().preset, "");
}

// Each aspect sizes the canvas and the capture and sets the board the capture target reads; a story
// canvas is shown at 720 / 1280 of the stage's scale, as tall as the others. Saved and opened again,
// a composition keeps its aspect; undo brings the one before back.
TEST_F(EditorFixture, EachAspectSizesTheCanvasAndTheCaptureAndASavedFileKeepsIt) {
  Board& board = engine->service<Board>();
  GameObject& canvas = *engine->find_object("Composition");
  CaptureTarget* view = engine->find_object("Recording Camera")->get_component<CaptureTarget>();
  struct Case {
    const char* aspect;
    Vec2 size;
    float stage_scale;
  };
  for (const Case& c : {Case{"story", {720, 1280}, 0.5625f}, Case{"square", {720, 720}, 1}, Case{"landscape", {1280, 720}, 1}}) {
    SCOPED_TRACE(c.aspect);
    editor->set_aspect(c.aspect);
    EXPECT_EQ(canvas.transform().rect().size_delta, c.size);
    EXPECT_FLOAT_EQ(canvas.transform().local_scale().x, c.stage_scale);
    EXPECT_FLOAT_EQ(canvas.transform().local_scale().y, c.stage_scale);
    EXPECT_EQ(aspect_name(aspect_on_board(board)), c.aspect);
    // Changing the aspect resizes the canvas and sets the board. The capture target reads the
    // board when it is initialised, so it has to be initialised again before its texture has the
    // new size.
    view->init();
    EXPECT_EQ(view->texture()->width(), static_cast<int>(c.size.x));
    EXPECT_EQ(view->texture()->height(), static_cast<int>(c.size.y));
  }
  EXPECT_THROW(editor->set_aspect("portrait"), std::runtime_error);

  editor->set_aspect("story");
  editor->add_text();
  gr::testing::TempFolder work;
  ASSERT_TRUE(editor->save_as((work.path() / "tall.json").string())) << editor->message;
  // Changed between the two saves, so both files hold the same text item and differ in aspect. It
  // also leaves the editor in landscape, so opening the story file below is a real change.
  editor->set_aspect("landscape");
  // A landscape (or square) file stays as such files were: its board names no "story".
  ASSERT_TRUE(editor->save_as((work.path() / "wide.json").string())) << editor->message;
  const auto board_of = [&](const char* file) {
    std::ifstream in(work.path() / file);
    return nlohmann::json::parse(in)["board"];
  };
  EXPECT_EQ(board_of("tall.json"), nlohmann::json::parse(R"({"square": {"kind": "bool", "value": false},
                                                            "story": {"kind": "bool", "value": true}})"));
  EXPECT_EQ(board_of("wide.json"), nlohmann::json::parse(R"({"square": {"kind": "bool", "value": false}})"));
  ASSERT_TRUE(editor->open((work.path() / "tall.json").string())) << editor->message;
  EXPECT_EQ(editor->committed().aspect, Aspect::Story);
  // Opening has to write the aspect to the board as well as to the composition, or the next
  // capture would keep the landscape size.
  EXPECT_EQ(aspect_on_board(board), Aspect::Story);
  ASSERT_TRUE(editor->undo());
  EXPECT_EQ(editor->committed().aspect, Aspect::Landscape);
  // The undo of an opened file also puts the canvas's stage scale back, from 0.5625 to 1.
  EXPECT_FLOAT_EQ(canvas.transform().local_scale().x, 1);
}

}  // namespace
}  // namespace gr
