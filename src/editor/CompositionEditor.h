#pragma once
// `CompositionEditor`: what a person uses to compose a clip on the composition canvas by pointer
// and keyboard alone. It adds text and picture items, selects one (its handles and frame come
// with it, on the editor-only layer, so no recording ever holds them), types into the selected
// text item, styles it, layers, duplicates and deletes items, sets the background and the aspect,
// undoes, and saves the composition as a scene file and opens one again (CompositionFile.h).
//
// At start, what the scene put on the canvas becomes editable: a child named "Background" with an
// image is the background, every other child with a label or an image an item.
//
// Every change, whoever made it (an operation here, a drag, a handle, typed text), becomes one
// undo step once no pointer is held; typing into one item in a row is one step. What the clip
// does while the composition plays (a recording) is no step. At most
// kUndoSteps steps are kept.
//
// The composition's animator gets the state `stateName` whose clip plays every item's preset
// (AnimationPresets.h) and ends with the capture target's stopNow: `Record.getCap(stateName, gif)`
// records the composition and stops by itself. The clip follows every edit; when it has played
// the animator stops, so edits are not overwritten by its last pose.
//
// Operations for the graphs (CallOperation), docs/canvas.md "The editor" lists them. Results for
// a person go to `behavior` as events ("saved", "opened", "failed") after `message` is set.
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/Composition.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/render/Texture.h"

namespace gr {

class Animator;
class AnimationClip;
class Canvas;
class CaptureTarget;
class EditorItem;
class Image;
class StateGraph;

class CompositionEditor : public Component {
 public:
  static constexpr std::size_t kUndoSteps = 50;

  // Scene data.
  Ref<Canvas> composition;          // the composition canvas; items are its children
  Ref<CaptureTarget> capture_view;   // whose stopNow ends a recording (default: the first one)
  Ref<StateGraph> fonts;            // owns "fontList" (else the board's)
  Ref<StateGraph> behavior;         // hears "saved", "opened", "failed"
  FontPtr default_font;              // for new text items (default: the first of "fontList")
  std::string font_bundle = "fonts"; // the bundle of the catalogue's fonts, for saved files
  std::string state_name = "Play";
  std::string document_path;         // where save() writes; empty: <work folder>/composition.json
  std::string message;              // the last result, for a notice
  int text_size = 64;

  // Items.
  void add_text();
  void add_picture(SpritePtr sprite);
  void add_texture(TexturePtr texture);
  // The picture of an element with an image (a tile of the picture picker).
  void add_picture_of(ObjectHandle tile_handle);
  void select(ObjectHandle item);
  void select_item(int id);
  void deselect();
  void delete_selected();
  void duplicate_selected();
  void bring_to_front();
  bool undo();

  // The selected text item's text.
  void type_text(std::string text);
  void backspace();
  void new_line();
  // "Backspace" (a character off a text item; a selected picture goes), "Enter" / "Return" (a new
  // line), "Delete" (the item goes), "Escape" (nothing selected).
  void press_key(std::string key);

  // Styling the selected item.
  void set_font_index(int index);
  void set_font(FontPtr font);
  void set_alignment(int alignment);  // 0 left, 1 centre, 2 right
  void set_colour(Color colour);
  void set_colour_of(ObjectHandle swatch_handle);
  void set_preset(std::string preset);
  void set_text_size(int size);

  // The composition.
  void set_background_colour(Color colour);
  void set_background_colour_of(ObjectHandle swatch_handle);
  void set_background_picture(TexturePtr texture);
  void set_background_sprite(SpritePtr sprite);
  void clear_background_picture();
  void set_square(bool square);
  // "landscape", "square" or "story" (Aspect.h); another name is refused.
  void set_aspect(std::string name);
  void set_aspect_to(Aspect aspect);
  void clear_all();

  // Files.
  bool save();
  bool save_as(std::string path);
  bool open(std::string path);

  // The composition as it stands now.
  Composition current() const;
  const Composition& committed() const { return committed_; }
  int selected_id() const { return selected_; }
  GameObject* selected_object() const;
  GameObject* object_of(int id) const;
  std::size_t undo_depth() const { return undo_.size(); }
  // The clip the composition's animator plays for `stateName` (rebuilt after edits).
  std::shared_ptr<AnimationClip> clip() const { return clip_; }
  // Object names of the items, back to front.
  std::vector<std::string> item_names(const Composition& composition) const;

  void start() override;
  void late_update() override;

 private:
  // One edit: pending changes made elsewhere become their own step first; `change` edits a copy of
  // the current composition, which is then applied and committed (`merge` names a run of edits
  // that make one step, such as typing into one item).
  template <class F>
  void edit(F&& change, const std::string& merge = {});
  void commit(const std::string& merge);
  void apply(const Composition& composition);
  GameObject& make_item_object(const ComposedItem& item);
  void write_item(GameObject& object, const ComposedItem& item);
  int add_item(ComposedItem item);
  ComposedItem new_item(ItemKind kind) const;
  void place_handles();
  void build_handles();
  void park_handles();
  void refresh_clip();
  void adopt_children();
  bool composition_playing() const;
  Image* background_image();
  Animator* animator() const;
  std::string stop_path() const;
  FontPtr catalogue_font(int index) const;
  void report(const std::string& event, const std::string& text);

  Composition committed_;
  std::vector<Composition> undo_;
  std::string last_merge_;
  int selected_ = 0;
  int next_id_ = 1;
  std::map<int, ObjectHandle> objects_;
  std::set<int> fresh_items_;  // new text items whose placeholder the first typing replaces
  Aspect aspect_ = Aspect::Landscape;
  std::optional<Vec3> stage_scale_;  // the canvas's scale in the scene, taken at start
  // The selection's decorations, on the editor-only layer: a frame and the two handles.
  ObjectHandle handles_root_, frame_, scale_handle_, rotate_handle_;
  std::shared_ptr<AnimationClip> clip_;
  std::optional<Composition> clip_of_;
};


}  // namespace gr
