/*
 * Lets a person edit labels and pictures on a canvas, with undo, styling, selection handles, a
 * recording clip and files. The scene objects hold the working state, and committed_ is the last
 * snapshot taken of them. An operation that changes the composition goes through edit(), which
 * reads the objects into a Composition, changes that copy, writes it back with apply() and records
 * the step with commit(). Drags and handle moves change the objects directly, and late_update()
 * finds them by comparing the two states. start() has to run first: it adopts the scene's children
 * and takes the canvas scale that apply() relies on.
 */
#include "editor/CompositionEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "board/BoardNames.h"
#include "board/WorkFolder.h"
#include "canvas/dragIMG.h"
#include "canvas/scalerotateOBJ.h"
#include "editor/AnimationPresets.h"
#include "editor/CompositionFile.h"
#include "editor/EditorItem.h"
#include "editor/ItemPlacement.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectLayers.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/services/Storage.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/fonts/TextLayout.h"
#include "platform/ui/Text.h"
#include "recording/CaptureTarget.h"
#include "recording/RecordingStage.h"

namespace gr {
namespace {

constexpr float kHandleSize = 36;
constexpr float kFrameWidth = 3;
const Color kScaleHandleColour{1.0f, 0.835f, 0.29f, 1};   // yellow
const Color kRotateHandleColour{0.29f, 0.835f, 1.0f, 1};  // cyan
const Color kFrameColour{1, 1, 1, 0.85f};
constexpr float kDuplicateOffset = 40;
// Also compared against in type_text(), to tell whether a new label still holds its first text.
constexpr const char* kPlaceholder = "Text";

// A text item's rectangle holds its text: as wide and tall as the laid-out lines with a margin,
// never smaller than a short word's box, so its frame and handles sit around what a person typed.
void fit_to_text(ComposedItem& item) {
  // Without a font there is nothing to measure with, so the item keeps the size it had.
  if (item.kind != ItemKind::Text || !item.font) return;
  TextSettings settings;
  settings.font = item.font;
  settings.size = item.font_size;
  settings.anchor = TextAnchor::MiddleCenter;
  settings.line_spacing = item.line_spacing;
  settings.horizontal = HorizontalWrapMode::Overflow;
  settings.vertical = VerticalWrapMode::Overflow;
  // The item's current box takes no part in the measuring, since that box is what is being
  // replaced.
  settings.rect = {0, 0, 100000, 100000};
  const LaidOutText laid = TextLayout::build(settings, item.text);
  const float size = static_cast<float>(item.font_size);
  // At font size 64 the box is at least 160 by 102.4. Text laid out 300.2 wide and 70 high gives
  // 301 + 38.4 = 339.4 for the width, while 70 + 25.6 = 95.6 is below the minimum height, so 102.4
  // stands.
  item.size = {std::max(size * 2.5f, std::ceil(laid.width) + size * 0.6f),
               std::max(size * 1.6f, std::ceil(laid.height) + size * 0.4f)};
}

// Any number other than 1 or 2 gives left, so an out-of-range value is accepted rather than
// refused.
TextAnchor anchor_for(int alignment) {
  switch (alignment) {
    case 1: return TextAnchor::MiddleCenter;
    case 2: return TextAnchor::MiddleRight;
    default: return TextAnchor::MiddleLeft;
  }
}

GameObject& make_decoration(Engine& engine, const std::string& name, GameObject* parent) {
  GameObject& o = engine.create_object(name, parent);
  o.set_layer(kEditorOnlyLayer);
  o.transform().make_rect();
  return o;
}

// Drops the last code point of UTF-8 text.
void drop_last_character(std::string& text) {
  if (text.empty()) return;
  // Steps back over continuation bytes (10xxxxxx) to the lead byte. For "aé", the bytes 61 C3 A9,
  // end goes from 2 to 1 and the erase leaves "a". A combining accent is a code point of its own
  // and goes alone.
  std::size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.erase(end);
}

}  // namespace

// ---- reading and writing the scene ---------------------------------------------------------

Animator* CompositionEditor::animator() const {
  Canvas* canvas = composition.get();
  return canvas ? canvas->game_object().get_component<Animator>() : nullptr;
}

// Finds the background by its marker, not by its name, and passes over one already waiting to be
// destroyed. Null means that there is no canvas; otherwise a missing background is created here.
Image* CompositionEditor::background_image() {
  Canvas* canvas = composition.get();
  if (!canvas) return nullptr;
  for (GameObject* child : canvas->game_object().children())
    if (auto* marker = child->get_component<EditorItem>(); marker && marker->background && !child->destroy_pending())
      return child->get_component<Image>();
  // A composition without one gets one, behind everything.
  GameObject& o = engine().create_object("Background", &canvas->game_object());
  RectLayout& r = o.transform().rect();
  // Anchors at opposite corners with no extra size make the image cover the canvas, whatever
  // aspect is set later.
  r.anchor_min = {0, 0};
  r.anchor_max = {1, 1};
  r.size_delta = {0, 0};
  o.set_sibling_index(0);
  auto& image = o.add_component<Image>();
  image.color = committed_.background;
  auto& marker = o.add_component<EditorItem>();
  marker.background = true;
  marker.editor = Ref<CompositionEditor>(this);
  return &image;
}

// Reads the live objects, so it includes a drag in progress that committed_ does not have yet.
Composition CompositionEditor::current() const {
  Composition c;
  if (Canvas* canvas = composition.get()) c = read_composition_objects(canvas->game_object());
  else c.background = committed_.background;
  // The aspect is kept in aspect_ rather than on the item objects, so it is added after they are
  // read.
  c.aspect = aspect_;
  return c;
}

// Copies all the saved values of an item onto its object, whether or not they changed. The id is
// not written here; make_item_object() and adopt_children() put it on the marker.
void CompositionEditor::write_item(GameObject& object, const ComposedItem& item) {
  RectLayout& r = object.transform().rect();
  r.anchored_position = item.position;
  r.size_delta = item.size;
  object.transform().set_local_euler({0, 0, item.angle});
  object.transform().set_local_scale({item.scale.x, item.scale.y, 1});
  // A label or an image has no field for the preset and the slot, so the marker carries them.
  if (auto* marker = object.get_component<EditorItem>()) {
    marker->preset = item.preset;
    marker->slot = item.slot;
  }
  if (Text* text = object.get_component<Text>()) {
    text->text = item.text;
    text->font = item.font;
    text->font_size = item.font_size;
    text->alignment = item.alignment;
    text->line_spacing = item.line_spacing;
    text->color = item.color;
  } else if (Image* image = object.get_component<Image>()) {
    image->sprite = item.picture;
    image->color = item.color;
  }
}

// Creates the object with the parts its kind needs and registers it, but leaves position, text and
// picture to the write_item() call that follows in apply(). The canvas must be set, which apply()
// checks beforehand.
GameObject& CompositionEditor::make_item_object(const ComposedItem& item) {
  const std::string name = (item.kind == ItemKind::Text ? "Text " : "Picture ") + std::to_string(item.id);
  GameObject& o = engine().create_object(name, &composition->game_object());
  o.transform().make_rect();
  if (item.kind == ItemKind::Text) {
    auto& text = o.add_component<Text>();
    text.horizontal_overflow = HorizontalWrapMode::Overflow;
    text.vertical_overflow = VerticalWrapMode::Overflow;
  } else {
    o.add_component<Image>();
  }
  // place_handles() hands this component to the scale and rotate handles.
  o.add_component<dragIMG>();
  auto& marker = o.add_component<EditorItem>();
  marker.editor = Ref<CompositionEditor>(this);
  marker.item_id = item.id;
  objects_[item.id] = ObjectHandle(&o);
  return o;
}

// Null for an id that was never registered or was dropped by apply(), and also when the handle no
// longer leads to an object. Callers must check.
GameObject* CompositionEditor::object_of(int id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second.get();
}

GameObject* CompositionEditor::selected_object() const { return selected_ ? object_of(selected_) : nullptr; }

// Makes the scene match c by item id: objects whose id is not in c are destroyed, known ones are
// rewritten in place, and new ids get a new object. It records no undo step itself; callers update
// committed_ afterwards.
void CompositionEditor::apply(const Composition& c) {
  if (!composition) throw std::runtime_error(describe() + ": the composition canvas is not set");
  // Items that go: the handles leave them first, or they would go with them.
  for (auto it = objects_.begin(); it != objects_.end();) {
    if (c.find(it->first)) {
      ++it;
      continue;
    }
    // This must come before the erase below, because deselect() looks the object up in objects_ to
    // decide whether to release the keyboard.
    if (it->first == selected_) deselect();
    if (GameObject* o = it->second.get()) engine().destroy(*o);
    it = objects_.erase(it);
  }
  for (const ComposedItem& item : c.items) {
    GameObject* o = object_of(item.id);
    if (!o) o = &make_item_object(item);
    write_item(*o, item);
    // Moving each item to the end in turn makes the sibling order equal to the order of c.items,
    // which is back to front.
    o->set_as_last_sibling();
    // Keeps next_id_ above the ids in use: after an item with id 7 it is at least 8, so a later
    // item cannot take over an existing object.
    next_id_ = std::max(next_id_, item.id + 1);
  }
  if (Image* background = background_image()) {
    background->color = c.background;
    background->sprite = c.background_picture;
  }
  // This has to be set before the next current(), which reports aspect_ as the composition's
  // aspect.
  aspect_ = c.aspect;
  const Vec2 size = composition_size(c.aspect);
  composition->transform().rect().size_delta = size;
  // A story canvas is taller than the stage: it is shown smaller, at the same height.
  // (While a recording plays, the recording controller has the canvas where its camera sees it.)
  if (stage_scale_ && !composition_playing())
    composition->transform().set_local_scale(stage_scale(*stage_scale_, size));
  if (Board* board = engine().find_service<Board>())
    if (board->find(board_names::kSquare)) set_aspect_on_board(*board, c.aspect);
  if (selected_ && !c.find(selected_)) deselect();
  // The items were just moved to the front and perhaps rescaled, so the handles are fitted again.
  place_handles();
}

// ---- undo ----------------------------------------------------------------------------------

void CompositionEditor::commit(const std::string& merge) {
  Composition now = current();
  // Returning before last_merge_ is touched lets the empty commit at the start of edit() leave a
  // typing run unbroken. If there was a pending change, the run ends there.
  if (now == committed_) return;
  if (merge.empty() || merge != last_merge_) {
    undo_.push_back(std::move(committed_));
    // The oldest step is at the front, so the 51st push drops the first one.
    if (undo_.size() > kUndoSteps) undo_.erase(undo_.begin());
  }
  committed_ = std::move(now);
  last_merge_ = merge;
}

template <class F>
void CompositionEditor::edit(F&& change, const std::string& merge) {
  // A drag or handle move not yet recorded becomes its own step here, so that undoing this edit
  // does not take it back as well.
  commit({});
  Composition c = current();
  change(c);
  apply(c);
  // Reads the objects again, so a change that had no effect, such as styling with nothing
  // selected, adds no step.
  commit(merge);
}

// Restores the newest snapshot and returns false when there is none. The selection is not part of
// a snapshot; it stays unless the restored composition lacks that item. There is no redo, as the
// state left behind is not kept.
bool CompositionEditor::undo() {
  // A change still pending becomes the newest step and is therefore the one undone.
  commit({});
  // Typing after an undo has to start a new step instead of joining the run before it.
  last_merge_.clear();
  if (undo_.empty()) return false;
  Composition previous = std::move(undo_.back());
  undo_.pop_back();
  apply(previous);
  // Taken from the objects rather than from previous, so that the next commit compares two
  // readings of the scene and finds no difference.
  committed_ = current();
  return true;
}

// ---- items ---------------------------------------------------------------------------------

FontPtr CompositionEditor::catalogue_font(int index) const {
  VariablePtr list;
  if (StateGraph* graph = fonts.get())
    list = graph->get_array("fontList", VariableKind::EngineObject);
  else if (Board* board = engine().find_service<Board>(); board && board->find("fontList"))
    list = board->get("fontList", VariableKind::Array, VariableKind::EngineObject);
  if (!list || index < 0 || static_cast<std::size_t>(index) >= list->size()) return nullptr;
  const Value& v = list->at(static_cast<std::size_t>(index));
  if (v.kind() != ValueKind::Asset) return nullptr;
  return std::dynamic_pointer_cast<Font>(v.as_asset());
}

ComposedItem CompositionEditor::new_item(ItemKind kind) const {
  ComposedItem item;
  item.kind = kind;
  // Shows the next id without using it up; add_item() assigns the id and advances the counter.
  item.id = next_id_;
  return item;
}

// Adds the item in front of the others, at a position chosen by place_item(), then selects it. Any
// position or id the caller set is overwritten.
int CompositionEditor::add_item(ComposedItem item) {
  item.id = next_id_++;
  const int id = item.id;
  edit([&](Composition& c) {
    std::vector<PlacementBox> taken;
    // The boxes come from the copy inside edit(), so items moved by a drag that was still pending
    // count at their new places.
    for (const ComposedItem& other : c.items) taken.push_back(item_box(other));
    item.position = place_item(item.size, composition_size(c.aspect), taken);
    c.items.push_back(item);
  });
  select_item(id);
  return id;
}

void CompositionEditor::add_text() {
  ComposedItem item = new_item(ItemKind::Text);
  item.text = kPlaceholder;
  item.font = default_font ? default_font : catalogue_font(0);
  item.font_size = text_size;
  item.size = {440, static_cast<float>(text_size) * 1.6f};
  item.alignment = TextAnchor::MiddleCenter;
  // Remembered by id, so that the first typing replaces the placeholder instead of adding to it.
  fresh_items_.insert(add_item(std::move(item)));
}

void CompositionEditor::add_picture(SpritePtr sprite) {
  if (!sprite) throw std::runtime_error("addPicture: no picture was given");
  ComposedItem item = new_item(ItemKind::Picture);
  item.picture = sprite;
  // A picture comes in at its own proportions, at most 300 units on its longer side.
  const float w = std::max(1.0f, sprite->rect().width), h = std::max(1.0f, sprite->rect().height);
  // 600 by 400 gives k = 0.5 and a size of 300 by 200. 100 by 50 gives k = 3, which the limit of 1
  // below turns into its own size, so small pictures are not enlarged. The minimum of 1 above
  // keeps this from dividing by zero.
  const float k = 300 / std::max(w, h);
  item.size = {std::round(w * std::min(k, 1.0f)), std::round(h * std::min(k, 1.0f))};
  add_item(std::move(item));
}

void CompositionEditor::add_texture(TexturePtr texture) {
  if (!texture) throw std::runtime_error("addTexture: no texture was given");
  add_picture(Sprite::whole(std::move(texture)));
}

void CompositionEditor::add_picture_of(ObjectHandle tile_handle) {
  GameObject* tile = tile_handle.get();
  Image* image = tile ? tile->get_component_in_children<Image>() : nullptr;
  if (!image || !image->sprite) throw std::runtime_error("addPictureOf: the element has no picture");
  add_picture(image->sprite);
}

// A press on the background, or on an object without a marker, clears the selection.
void CompositionEditor::select(ObjectHandle handle) {
  GameObject* object = handle.get();
  const EditorItem* marker = object ? object->get_component<EditorItem>() : nullptr;
  if (!marker || marker->background) {
    deselect();
    return;
  }
  select_item(marker->item_id);
}

void CompositionEditor::select_item(int id) {
  GameObject* object = object_of(id);
  // An id without an object leaves the present selection as it is.
  if (!object) return;
  selected_ = id;
  place_handles();
  // The selected item takes the keyboard.
  if (EventSystem* events = EventSystem::current(engine())) events->set_selected(object);
}

// Takes the frame and handles off the item and releases the keyboard only if the item held it, so
// focus that has moved elsewhere is left alone.
void CompositionEditor::deselect() {
  const int was = selected_;
  selected_ = 0;
  park_handles();
  if (EventSystem* events = EventSystem::current(engine()); events && was && events->selected() == object_of(was))
    events->set_selected(nullptr);
}

void CompositionEditor::delete_selected() {
  const int id = selected_;
  if (!id) return;
  // apply() clears the selection and detaches the handles before it destroys the object.
  edit([&](Composition& c) { std::erase_if(c.items, [&](const ComposedItem& i) { return i.id == id; }); });
}

void CompositionEditor::duplicate_selected() {
  const ComposedItem* item = committed_.find(selected_);
  if (!item) return;
  ComposedItem copy = *item;
  copy.id = next_id_++;
  // Moved right and down, so that the copy does not hide exactly behind or over its source.
  copy.position = copy.position + Vec2{kDuplicateOffset, -kDuplicateOffset};
  const int id = copy.id;
  edit([&](Composition& c) { c.items.push_back(copy); });
  select_item(id);
}

// The last item in the list is drawn in front. If the item is there already, or nothing is
// selected, the composition stays equal and no undo step is made.
void CompositionEditor::bring_to_front() {
  const int id = selected_;
  edit([&](Composition& c) {
    auto it = std::find_if(c.items.begin(), c.items.end(), [&](const ComposedItem& i) { return i.id == id; });
    if (it == c.items.end()) return;
    ComposedItem moved = *it;
    c.items.erase(it);
    c.items.push_back(std::move(moved));
  });
}

// ---- text ----------------------------------------------------------------------------------

void CompositionEditor::type_text(std::string typed) {
  // The id is part of the merge name below, so typing into another item starts a step of its own.
  const int id = selected_;
  edit(
      [&](Composition& c) {
        ComposedItem* item = c.find(id);
        if (!item || item->kind != ItemKind::Text) return;
        // The first typing into a new item replaces its placeholder.
        const bool fresh = fresh_items_.count(id) && item->text == kPlaceholder;
        item->text = fresh ? typed : item->text + typed;
        fit_to_text(*item);
        // From here on typing is added at the end, even if the text happens to read "Text" again.
        fresh_items_.erase(id);
      },
      "type " + std::to_string(id));
}

void CompositionEditor::backspace() {
  const int id = selected_;
  edit(
      [&](Composition& c) {
        ComposedItem* item = c.find(id);
        if (item && item->kind == ItemKind::Text) {
          drop_last_character(item->text);
          fit_to_text(*item);
        }
        // Backspace counts as editing the placeholder: it leaves "Tex", and typing then continues
        // from there. It shares the merge name of type_text(), so corrections belong to the same
        // undo step.
        fresh_items_.erase(id);
      },
      "type " + std::to_string(id));
}

void CompositionEditor::new_line() { type_text("\n"); }

// Backspace shortens a label but deletes a picture, while Delete removes either. Enter does
// nothing on a picture, because type_text() skips items that are not text. Other keys are ignored.
void CompositionEditor::press_key(std::string key) {
  const ComposedItem* item = committed_.find(selected_);
  const bool text = item && item->kind == ItemKind::Text;
  if (key == "Backspace") {
    if (text) backspace();
    else delete_selected();
  } else if (key == "Enter" || key == "Return") {
    new_line();
  } else if (key == "Delete") {
    delete_selected();
  } else if (key == "Escape") {
    deselect();
  }
}

// ---- styling -------------------------------------------------------------------------------

void CompositionEditor::set_font_index(int index) {
  FontPtr font = catalogue_font(index);
  if (!font) throw std::runtime_error("setFont: the font catalogue has no font " + std::to_string(index));
  set_font(std::move(font));
}

// The box is measured again because another font changes the width and height of the same text.
void CompositionEditor::set_font(FontPtr font) {
  const int id = selected_;
  edit([&](Composition& c) {
    if (ComposedItem* item = c.find(id); item && item->kind == ItemKind::Text) {
      item->font = font;
      fit_to_text(*item);
    }
  });
}

void CompositionEditor::set_alignment(int alignment) {
  const int id = selected_;
  edit([&](Composition& c) {
    if (ComposedItem* item = c.find(id); item && item->kind == ItemKind::Text) item->alignment = anchor_for(alignment);
  });
}

void CompositionEditor::set_colour(Color colour) {
  const int id = selected_;
  edit([&](Composition& c) {
    if (ComposedItem* item = c.find(id)) item->color = colour;
  });
}

void CompositionEditor::set_colour_of(ObjectHandle swatch_handle) {
  GameObject* swatch = swatch_handle.get();
  Image* image = swatch ? swatch->get_component_in_children<Image>() : nullptr;
  if (!image) throw std::runtime_error("setColourOf: the swatch has no image");
  set_colour(image->color);
}

// An unknown name throws before edit() begins, so the item keeps its preset. "none" and the empty
// string both store an empty preset.
void CompositionEditor::set_preset(std::string preset) {
  if (!preset.empty() && preset != "none" && !is_preset(preset))
    throw std::runtime_error("setPreset: no preset is named \"" + preset +
                             "\" (known: none, fade, slide, pop, typewriter, words)");
  if (preset == "none") preset.clear();
  const int id = selected_;
  edit([&](Composition& c) {
    if (ComposedItem* item = c.find(id)) item->preset = preset;
  });
}

void CompositionEditor::set_text_size(int size) {
  const int id = selected_;
  edit([&](Composition& c) {
    if (ComposedItem* item = c.find(id); item && item->kind == ItemKind::Text) {
      // 3 becomes 8 and 500 becomes 300. text_size, which new labels start with, is not changed.
      item->font_size = std::clamp(size, 8, 300);
      fit_to_text(*item);
    }
  });
}

void CompositionEditor::set_background_colour(Color colour) {
  edit([&](Composition& c) { c.background = colour; });
}

void CompositionEditor::set_background_colour_of(ObjectHandle swatch_handle) {
  GameObject* swatch = swatch_handle.get();
  Image* image = swatch ? swatch->get_component_in_children<Image>() : nullptr;
  if (!image) throw std::runtime_error("setBackgroundColourOf: the swatch has no image");
  set_background_colour(image->color);
}

void CompositionEditor::set_background_sprite(SpritePtr sprite) {
  edit([&](Composition& c) { c.background_picture = sprite; });
}

void CompositionEditor::set_background_picture(TexturePtr texture) {
  if (!texture) throw std::runtime_error("setBackgroundPicture: no texture was given");
  set_background_sprite(Sprite::whole(std::move(texture)));
}

void CompositionEditor::clear_background_picture() { set_background_sprite(nullptr); }

// Turning square off gives landscape, even if the composition was a story before.
void CompositionEditor::set_square(bool square) { set_aspect_to(square ? Aspect::Square : Aspect::Landscape); }

void CompositionEditor::set_aspect(std::string name) {
  const std::optional<Aspect> aspect = aspect_named(name);
  if (!aspect) throw std::runtime_error("setAspect: '" + name + "' is no aspect (landscape, square or story)");
  set_aspect_to(*aspect);
}

void CompositionEditor::set_aspect_to(Aspect aspect) {
  edit([&](Composition& c) { c.aspect = aspect; });
}

// Colour and aspect stay as they are. The whole clearing is one undo step.
void CompositionEditor::clear_all() {
  edit([&](Composition& c) {
    c.items.clear();
    c.background_picture = nullptr;
  });
}

// ---- handles -------------------------------------------------------------------------------

void CompositionEditor::build_handles() {
  if (handles_root_.get()) return;
  GameObject& root = engine().create_object("Editor Handles", &game_object());
  root.set_layer(kEditorOnlyLayer);
  // An inactive root hides the parts parked under it, and they show again when they hang on an
  // item.
  root.set_active(false);
  handles_root_ = ObjectHandle(&root);
  GameObject& frame = make_decoration(engine(), "Selection Frame", &root);
  {
    RectLayout& r = frame.transform().rect();
    // The frame stretches with the item it hangs on, so its size needs no update when the item is
    // resized.
    r.anchor_min = {0, 0};
    r.anchor_max = {1, 1};
    r.size_delta = {0, 0};
  }
  // Four thin bars along the edges.
  const struct {
    const char* name;
    Vec2 min, max;
  } bars[] = {{"Top", {0, 1}, {1, 1}}, {"Bottom", {0, 0}, {1, 0}}, {"Left", {0, 0}, {0, 1}}, {"Right", {1, 0}, {1, 1}}};
  for (const auto& bar : bars) {
    GameObject& b = make_decoration(engine(), bar.name, &frame);
    RectLayout& r = b.transform().rect();
    // Each bar is stretched along one axis and has no extent on the other; place_handles() gives
    // it its thickness.
    r.anchor_min = bar.min;
    r.anchor_max = bar.max;
    auto& image = b.add_component<Image>();
    image.color = kFrameColour;
    // Otherwise the bars would catch presses meant for the item beneath them.
    image.raycast_target = false;
  }
  frame_ = ObjectHandle(&frame);
  auto handle = [&](const char* name, Vec2 anchor, Color colour, bool scales) -> GameObject& {
    GameObject& h = make_decoration(engine(), name, &root);
    RectLayout& r = h.transform().rect();
    // Both anchors at one point fix the handle to a corner: bottom right for scaling, top right
    // for turning.
    r.anchor_min = r.anchor_max = anchor;
    r.size_delta = {kHandleSize, kHandleSize};
    h.add_component<Image>().color = colour;
    h.add_component<scalerotateOBJ>().scales = scales;
    return h;
  };
  scale_handle_ = ObjectHandle(&handle("Scale", {1, 0}, kScaleHandleColour, true));
  rotate_handle_ = ObjectHandle(&handle("Rotate", {1, 1}, kRotateHandleColour, false));
}

// Brings the parts back under their own root. This has to happen before an item is destroyed, as
// its children would go with it.
void CompositionEditor::park_handles() {
  GameObject* root = handles_root_.get();
  if (!root) return;
  for (const ObjectHandle& h : {frame_, scale_handle_, rotate_handle_})
    if (GameObject* o = h.get(); o && o->parent() != root) o->set_parent(root, false);
}

// Hangs the frame and handles on the selected item and fits them to its scale, or parks them when
// there is no selected object. It can be repeated freely, and late_update() does so each frame
// while an item is selected.
void CompositionEditor::place_handles() {
  GameObject* item = selected_object();
  if (!item) {
    park_handles();
    return;
  }
  build_handles();
  for (const ObjectHandle& h : {frame_, scale_handle_, rotate_handle_}) {
    GameObject* o = h.get();
    if (!o) continue;
    if (o->parent() != item) o->set_parent(item, false);
    else o->set_as_last_sibling();
    if (auto* handle = o->get_component<scalerotateOBJ>()) {
      // The handles are shared between items, so they are pointed at the new one on each call.
      handle->target = ObjectHandle(item);
      handle->item = Ref<dragIMG>(item->get_component<dragIMG>());
    }
  }
  // Handles and frame keep their size on the screen however the item is scaled.
  const Vec3 s = item->transform().local_scale();
  // The inverse of the item's scale cancels it: at scale 2 a handle gets 0.5, and 36 × 0.5 × 2 is
  // 36 again. The absolute value keeps a mirrored item from mirroring its handles, and 1000 stands
  // in when the scale is too near zero to divide by.
  const float sx = std::abs(s.x) > 1e-3f ? 1 / std::abs(s.x) : 1000, sy = std::abs(s.y) > 1e-3f ? 1 / std::abs(s.y) : 1000;
  for (const ObjectHandle& h : {scale_handle_, rotate_handle_})
    if (GameObject* o = h.get()) o->transform().set_local_scale({sx, sy, 1});
  if (GameObject* frame = frame_.get())
    for (GameObject* bar : frame->children()) {
      RectLayout& r = bar->transform().rect();
      // Equal lower and upper y anchors mean a top or bottom bar, whose thickness runs along y and
      // so needs the y correction.
      const bool horizontal = r.anchor_min.y == r.anchor_max.y;
      r.size_delta = horizontal ? Vec2{0, kFrameWidth * sy} : Vec2{kFrameWidth * sx, 0};
    }
}

// ---- the clip ------------------------------------------------------------------------------

std::vector<std::string> CompositionEditor::item_names(const Composition& c) const {
  std::vector<std::string> names;
  for (const ComposedItem& item : c.items) {
    GameObject* o = object_of(item.id);
    // Without an object the name is put together in the same way as in make_item_object().
    names.push_back(o ? o->name() : (item.kind == ItemKind::Text ? "Text " : "Picture ") + std::to_string(item.id));
  }
  return names;
}

// The capture target set in the scene comes first, then the first one found, then a fixed path.
std::string CompositionEditor::stop_path() const {
  const CaptureTarget* target = capture_view.get();
  if (!target) target = engine().find_first_of_type<CaptureTarget>(true);
  return target ? "/" + target->game_object().path() : "/Recording Camera";
}

// Brings the animator's state in line with committed_, so it has to run after commit(). While that
// state plays, the clip is not exchanged.
void CompositionEditor::refresh_clip() {
  Animator* anim = animator();
  if (!anim) return;
  const auto state = std::find_if(anim->states.begin(), anim->states.end(),
                                  [&](const AnimatorState& s) { return s.name == state_name; });
  if (anim->is_playing() && anim->current_state() == state_name) {
    // Played through (a recording's end): stop, so the last pose does not hold the items.
    if (state != anim->states.end() && state->clip && anim->state_time() >= state->clip->length) anim->stop();
    return;
  }
  // The clip is built again only if the composition changed, the state is missing, or the state
  // holds some other clip.
  if (clip_of_ && *clip_of_ == committed_ && state != anim->states.end() && state->clip == clip_) return;
  clip_ = build_composition_clip(committed_, item_names(committed_), {stop_path(), "myView"});
  clip_of_ = committed_;
  if (state != anim->states.end())
    state->clip = clip_;
  else
    anim->states.push_back({state_name, clip_, 1});
}

// ---- life ----------------------------------------------------------------------------------

void CompositionEditor::adopt_children() {
  GameObject& canvas = composition->game_object();
  for (GameObject* child : std::vector<GameObject*>(canvas.children())) {
    if (child->destroy_pending() || child->get_component<EditorItem>()) continue;
    const bool text = child->get_component<Text>() != nullptr;
    Image* image = child->get_component<Image>();
    if (!text && !image) continue;
    auto& marker = child->add_component<EditorItem>();
    marker.editor = Ref<CompositionEditor>(this);
    if (child->name() == "Background" && image) {
      marker.background = true;
      image->raycast_target = true;  // a press on it clears the selection
      continue;
    }
    // Ids follow the order of the children, and the objects keep the names the scene gave them.
    marker.item_id = next_id_++;
    if (!child->get_component<dragIMG>()) child->add_component<dragIMG>();
    if (Graphic* graphic = child->get_component<Graphic>()) graphic->raycast_target = true;
    objects_[marker.item_id] = ObjectHandle(child);
  }
}

void CompositionEditor::start() {
  if (!composition) {
    Log::error(describe() + ": the composition canvas (composition) is not set; nothing can be edited");
    return;
  }
  // What the scene put on the canvas becomes editable: its "Background" image the background,
  // every other label or image an item.
  adopt_children();
  if (Board* board = engine().find_service<Board>(); board && board->find(board_names::kSquare))
    aspect_ = aspect_on_board(*board);
  // The scene's scale of the canvas is the stage's for a 720-high composition.
  stage_scale_ = composition->transform().local_scale();
  committed_ = current();
  committed_.aspect = aspect_;
  apply(committed_);
  // Read again because apply() may have added a background. Assigning directly instead of using
  // commit() leaves the undo list empty, so the scene's own state cannot be undone.
  committed_ = current();
  refresh_clip();
}

bool CompositionEditor::composition_playing() const {
  const Animator* anim = animator();
  return anim && anim->is_playing() && anim->current_state() == state_name;
}

void CompositionEditor::late_update() {
  if (!composition) return;
  // While the composition plays (a recording), its items move by the clip, not by a person.
  const EventSystem* events = EventSystem::current(engine());
  // While a pointer is held nothing is recorded, so a whole drag becomes one step on release.
  // Without an event system, changes are recorded each frame.
  if (!composition_playing() && (!events || !events->any_pointer_held())) commit({});
  // The object may have gone by some way other than apply(), so the selection is cleared here too.
  if (selected_ && !selected_object()) deselect();
  if (selected_) place_handles();
  refresh_clip();
}

void CompositionEditor::report(const std::string& event, const std::string& text) {
  // Set before the event is sent, so that a graph reacting to it can read the new text.
  message = text;
  if (event == "failed")
    Log::warning(text);
  else
    Log::info(text);
  if (StateGraph* graph = behavior.get()) graph->send_event(event);
}

// ---- files ---------------------------------------------------------------------------------

bool CompositionEditor::save() {
  std::string path = document_path;
  if (path.empty()) path = work_folder(service<Storage>().data_folder()) + "/composition.json";
  return save_as(path);
}

bool CompositionEditor::save_as(std::string path) {
  // Puts a change that is still pending into the snapshot, since the file is written from
  // committed_.
  commit({});
  CompositionFileWriter writer{font_bundle, state_name};
  const Result<std::filesystem::path> written = writer.write(committed_, item_names(committed_), path);
  if (!written) {
    report("failed", "The composition was not saved: " + written.error());
    return false;
  }
  // Changed only after a successful write, so a failed save leaves the next save() with its former
  // path.
  document_path = written.value().string();
  report("saved", "Saved " + document_path);
  return true;
}

// Reads the whole file before touching the canvas, so a failure leaves the composition, selection
// and path as they were. A successful opening is one undo step.
bool CompositionEditor::open(std::string path) {
  commit({});
  Result<Composition> read = read_composition_file(engine(), path);
  if (!read) {
    report("failed", "The composition was not opened: " + read.error());
    return false;
  }
  Composition opened = std::move(read).value();
  // New ids keep apply() from matching opened items to objects already on the canvas. With
  // next_id_ at 8, three items get 8, 9 and 10, and the old objects are removed.
  for (ComposedItem& item : opened.items) item.id = next_id_++;
  deselect();
  edit([&](Composition& c) { c = opened; });
  document_path = path;
  report("opened", "Opened " + path);
  return true;
}

}  // namespace gr
