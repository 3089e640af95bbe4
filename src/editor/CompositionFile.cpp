/*
 * Turns a Composition into scene JSON and rebuilds one from loaded scene objects. Writing passes
 * over the background and items once: each becomes a child object, while PictureFiles writes its
 * texture and collects its asset entry, so the asset list is complete only after that pass. The
 * animation clip and the document are built next, and the document is published last. Reading
 * takes the aspect from the JSON itself and the rest from live objects, through
 * read_composition_objects and read_composed_item, which need only a canvas object and no file.
 */
#include "editor/CompositionFile.h"

#include <map>

#include <nlohmann/json.hpp>

#include "editor/AnimationPresets.h"
#include "editor/EditorItem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/PublishFile.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace gr {
namespace {

using json = nlohmann::json;

json vec(Vec2 v) { return json::array({v.x, v.y}); }
json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json colour(Color c) { return json::array({c.r, c.g, c.b, c.a}); }

const char* easing_name(Easing e) {
  switch (e) {
    case Easing::Step: return "step";
    case Easing::EaseIn: return "easeIn";
    case Easing::EaseOut: return "easeOut";
    case Easing::EaseInOut: return "easeInOut";
    default: return "linear";
  }
}

const char* property_name(TransformProperty p) {
  switch (p) {
    case TransformProperty::Position: return "position";
    case TransformProperty::Rotation: return "rotation";
    case TransformProperty::Scale: return "scale";
    case TransformProperty::AnchoredPosition: return "anchoredPosition";
    case TransformProperty::Size: return "size";
    case TransformProperty::Active: return "active";
    default: return "";
  }
}

json value_json(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return v.as_bool();
    case ValueKind::Int: return v.as_int();
    case ValueKind::Float: return v.as_float();
    case ValueKind::String: return v.as_string();
    case ValueKind::Vec2: return vec(v.as_vec2());
    case ValueKind::Vec3: return vec(v.as_vec3());
    case ValueKind::Color: return colour(v.as_color());
    // Other kinds are a programming error, so this throws instead of returning a failed Result;
    // write does not catch it.
    default: throw std::logic_error("a composition clip holds only numbers, vectors, colours and strings");
  }
}

json clip_json(const AnimationClip& clip) {
  json tracks = json::array();
  for (const AnimationTrack& t : clip.tracks) {
    json track = {{"path", t.path}};
    // A track drives either a transform property or a component field, never both, so the keys
    // written here tell the two apart.
    if (t.transform != TransformProperty::None) {
      track["property"] = property_name(t.transform);
    } else {
      track["component"] = t.component;
      track["field"] = t.field;
      // Made a one-character string because a bare char would go into the JSON as a number.
      if (t.channel) track["channel"] = std::string(1, *t.channel);
    }
    json keys = json::array();
    for (const AnimationKey& k : t.keys) {
      json key = {{"t", k.time}, {"v", value_json(k.value)}};
      // Written only when it differs from linear, so a key without "ease" stands for a linear one.
      if (k.easing != Easing::Linear) key["ease"] = easing_name(k.easing);
      keys.push_back(std::move(key));
    }
    track["keys"] = std::move(keys);
    tracks.push_back(std::move(track));
  }
  json events = json::array();
  for (const AnimationEvent& e : clip.events)
    events.push_back({{"t", e.time}, {"path", e.path}, {"component", e.component}, {"set", e.set_field},
                      {"value", value_json(e.value)}});
  return {{"length", clip.length}, {"loop", clip.loop}, {"tracks", std::move(tracks)}, {"events", std::move(events)}};
}

// An error while making or filling the temporary returns before the target is touched, so an
// existing file keeps its old content.
Result<std::filesystem::path> publish_bytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& target) {
  auto temp = PublishTemporary::beside(target);
  if (!temp) return Result<std::filesystem::path>::failure(temp.error());
  if (auto w = temp.value().write_all(bytes); !w) return Result<std::filesystem::path>::failure(w.error());
  return publish_file(temp.value(), target, PublishMode::Replace);
}

// The pictures of a composition written beside its file, one for each texture.
class PictureFiles {
 public:
  PictureFiles(std::filesystem::path folder, std::string stem) : folder_(std::move(folder)), stem_(std::move(stem)) {}

  // The asset name of the sprite (its entry made and its texture written the first time).
  Result<std::string> name_of(const SpritePtr& sprite) {
    // Sprites are shared by identity and files by texture. Two sprites cut from one texture become
    // "picture 1" and "picture 2", yet both entries name the same file, such as "my-clip-1.png".
    for (const auto& [name, known] : sprites_)
      if (known == sprite) return name;
    const TexturePtr& texture = sprite->texture();
    std::string file;
    if (auto it = files_.find(texture.get()); it != files_.end()) {
      file = it->second;
    } else {
      file = stem_ + "-" + std::to_string(files_.size() + 1) + ".png";
      const Result<std::vector<std::uint8_t>> png = ImageCodec::encode_png(std::as_const(*texture).pixels());
      if (!png) return Result<std::string>::failure("a picture could not be encoded: " + png.error());
      if (auto written = publish_bytes(png.value(), folder_ / file); !written)
        return Result<std::string>::failure(written.error());
      // Recorded only after the write succeeded, so the map lists no file that failed, and its
      // size gives the next file number.
      files_[texture.get()] = file;
    }
    // sprites_ and assets_ each grow by one per new sprite, so the names run from 1 without gaps
    // in order of first use.
    const std::string name = "picture " + std::to_string(sprites_.size() + 1);
    json entry = {{"name", name}, {"type", "sprite"}, {"file", file}};
    const RectF r = sprite->rect();
    // The rectangle is left out when the sprite covers its whole texture; the settings below are
    // likewise written only when they differ from the values tested.
    if (r.x != 0 || r.y != 0 || r.width != static_cast<float>(texture->width()) || r.height != static_cast<float>(texture->height()))
      entry["rect"] = json::array({r.x, r.y, r.width, r.height});
    if (sprite->pivot() != Vec2{0.5f, 0.5f}) entry["pivot"] = vec(sprite->pivot());
    if (sprite->pixels_per_unit() != Sprite::kDefaultPixelsPerUnit) entry["pixelsPerUnit"] = sprite->pixels_per_unit();
    if (texture->filter_mode == FilterMode::Point) entry["filter"] = "point";
    if (texture->wrap_mode == WrapMode::Repeat) entry["wrap"] = "repeat";
    assets_.push_back(std::move(entry));
    sprites_.emplace_back(name, sprite);
    return name;
  }

  const json& assets() const { return assets_; }

 private:
  std::filesystem::path folder_;
  std::string stem_;
  // Keyed by address, so the textures must stay alive while this object is in use; a reused
  // address would be taken for a picture already written.
  std::map<const Texture*, std::string> files_;
  std::vector<std::pair<std::string, SpritePtr>> sprites_;
  // Starts as an array so that a composition without pictures writes [] and not null.
  json assets_ = json::array();
};

}  // namespace

// `names` needs an entry for each item: names.at throws std::out_of_range on a shorter list.
// Failures return before the final publish, so the composition file itself is replaced only once
// everything else has worked.
Result<std::filesystem::path> CompositionFileWriter::write(const Composition& c, const std::vector<std::string>& names,
                                                           const std::filesystem::path& path) const {
  using R = Result<std::filesystem::path>;
  // A path ending in a separator, such as "clips/", has an empty file name and stops here.
  if (path.empty() || path.filename().empty()) return R::failure("no file name was given");
  // The comparison is exact, so "clip.JSON" is refused as well.
  if (path.extension() != ".json") return R::failure("'" + path.string() + "' is not a .json file name");
  const std::filesystem::path target = GR_TRY(absolute_path(path, path.string()));
  std::error_code ec;
  // With the error_code overload a failure comes back as a value and does not throw; a folder that
  // already exists is no error.
  std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) return R::failure("cannot make the folder " + target.parent_path().string() + ": " + ec.message());
  PictureFiles pictures(target.parent_path(), target.stem().string());

  // The return type is spelled out because the branches give null and strings. A font's file takes
  // precedence, so font_bundle matters only for fonts without one.
  const auto font_ref = [&](const FontPtr& font) -> json {
    if (!font) return nullptr;
    if (!font->file().empty()) return font->file().string();
    return font_bundle + "/" + font->name;
  };

  json children = json::array();
  // Anchors at 0 and 1 with a size of 0 stretch the background over the whole canvas, whatever the
  // aspect.
  json background = {{"name", "Background"},
                     {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}}}};
  json background_image = {{"color", colour(c.background)}};
  if (c.background_picture) {
    auto name = pictures.name_of(c.background_picture);
    if (!name) return R::failure(name.error());
    background_image["sprite"] = name.value();
  }
  background["components"] = json::array({{{"type", "Image"}, {"fields", background_image}},
                                           {{"type", "EditorItem"}, {"fields", {{"background", true}}}}});
  // Added before the items, because the children are listed back to front.
  children.push_back(std::move(background));

  for (std::size_t i = 0; i < c.items.size(); ++i) {
    const ComposedItem& item = c.items[i];
    // The angle goes into z alone and the z scale is 1; read_composed_item takes back just z of
    // the rotation and x and y of the scale.
    json object = {{"name", names.at(i)},
                   {"rect", {{"anchoredPosition", vec(item.position)}, {"size", vec(item.size)}}},
                   {"rotation", vec(Vec3{0, 0, item.angle})},
                   {"scale", vec(Vec3{item.scale.x, item.scale.y, 1})}};
    json graphic;
    if (item.kind == ItemKind::Text) {
      // Enums are saved as their integer values, so renumbering them would change the meaning of
      // files already saved. The overflow modes are fixed and are not read back into the item.
      graphic = {{"type", "Text"},
                 {"fields",
                  {{"text", item.text},
                   {"font", font_ref(item.font)},
                   {"fontSize", item.font_size},
                   {"alignment", static_cast<int>(item.alignment)},
                   {"lineSpacing", item.line_spacing},
                   {"horizontalOverflow", static_cast<int>(HorizontalWrapMode::Overflow)},
                   {"verticalOverflow", static_cast<int>(VerticalWrapMode::Overflow)},
                   {"color", colour(item.color)}}}};
    } else {
      json fields = {{"color", colour(item.color)}};
      // An item without a picture is still written, as an Image with a colour and no sprite.
      if (item.picture) {
        auto name = pictures.name_of(item.picture);
        if (!name) return R::failure(name.error());
        fields["sprite"] = name.value();
      }
      graphic = {{"type", "Image"}, {"fields", std::move(fields)}};
    }
    json marker = {{"type", "EditorItem"}};
    // "fields" comes into being with the first assignment, so an item with neither preset nor slot
    // has a marker without it.
    if (!item.preset.empty()) marker["fields"]["preset"] = item.preset;
    if (!item.slot.empty()) marker["fields"]["slot"] = item.slot;
    object["components"] = json::array({std::move(graphic), std::move(marker)});
    children.push_back(std::move(object));
  }

  // Gets the same names as the objects written above, since the tracks address their targets by
  // path.
  const auto clip = build_composition_clip(c, names, {kRigCaptureView, "myView"}, shortest_seconds);
  const Vec2 size = composition_size(c.aspect);
  // "square" is written for each shape, false included: a landscape file holds only square false,
  // a story file square false and story true.
  json board = {{"square", {{"kind", "bool"}, {"value", c.aspect == Aspect::Square}}}};
  // Only a story composition names "story": the files of the other two shapes stay as they were.
  if (c.aspect == Aspect::Story) board["story"] = {{"kind", "bool"}, {"value", true}};
  // Built after the loop because pictures.assets() is copied here. Arrays are spelled out with
  // json::array, since nlohmann turns a braced list of pairs that start with a string into an
  // object.
  json doc = {
      {"format", 1},
      {"name", target.stem().string()},
      {"include", json::array({kRecordingRig, kRecordNow})},
      {"board", std::move(board)},
      {"assets", pictures.assets()},
      {"clips", {{"composition", clip_json(*clip)}}},
      {"objects",
       json::array({{{"name", "Composition"},
                     {"rect", {{"size", vec(size)}}},
                     {"components",
                      json::array({{{"type", "Canvas"}, {"fields", {{"renderMode", 2}}}},
                                   {{"type", "Animator"}, {"states", json::array({{{"name", state_name}, {"clip", "composition"}}})}}})},
                     {"children", std::move(children)}}})}};
  const std::string text = doc.dump(1) + "\n";
  // By now each picture the document names is on disk.
  return publish_bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), target);
}

ComposedItem read_composed_item(const GameObject& object, const EditorItem& marker) {
  ComposedItem item;
  item.id = marker.item_id;
  item.preset = marker.preset;
  item.slot = marker.slot;
  const Transform& t = object.transform();
  // Without a rect layout, position and size keep their defaults.
  if (const RectLayout* r = t.rect_if()) {
    item.position = r->anchored_position;
    item.size = r->size_delta;
  }
  item.angle = t.local_euler().z;
  item.scale = {t.local_scale().x, t.local_scale().y};
  // Text is looked for first, so an object with both components reads as text; with neither, the
  // kind stays at its default.
  if (const Text* text = object.get_component<Text>()) {
    item.kind = ItemKind::Text;
    item.text = text->text;
    item.font = text->font;
    item.font_size = text->font_size;
    item.alignment = text->alignment;
    item.line_spacing = text->line_spacing;
    item.color = text->color;
  } else if (const Image* image = object.get_component<Image>()) {
    item.kind = ItemKind::Picture;
    item.picture = image->sprite;
    item.color = image->color;
  }
  return item;
}

// Keeps the order of the children, which is the back to front order of the items. The aspect is
// not set here; read_composition_file fills it in afterwards.
Composition read_composition_objects(const GameObject& canvas) {
  Composition c;
  for (GameObject* child : canvas.children()) {
    // An object waiting to be destroyed is still among the children but no longer belongs to the
    // composition.
    if (child->destroy_pending()) continue;
    const EditorItem* marker = child->get_component<EditorItem>();
    if (!marker) continue;
    if (marker->background) {
      if (const Image* image = child->get_component<Image>()) {
        c.background = image->color;
        c.background_picture = image->sprite;
      }
      continue;
    }
    c.items.push_back(read_composed_item(*child, *marker));
  }
  return c;
}

Result<Composition> read_composition_file(Engine& engine, const std::filesystem::path& path) {
  using R = Result<Composition>;
  Result<std::string> text = read_input_file(path, "composition file", SceneLoader::kMaxFileBytes);
  if (!text) return R::failure(text.error());
  // With exceptions turned off, malformed text gives a discarded value, which the next check turns
  // into a failure.
  json doc = json::parse(text.value(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return R::failure(path.string() + " is not a composition (not a JSON object)");
  // Anything missing or of the wrong type counts as false, so a file without a board reads as
  // landscape.
  const auto board_flag = [&](const char* name) {
    if (!doc.contains("board") || !doc["board"].is_object() || !doc["board"].contains(name)) return false;
    const json& flag = doc["board"][name];
    return flag.is_object() && flag.contains("value") && flag["value"].is_boolean() && flag["value"].get<bool>();
  };
  const Aspect aspect = board_flag("square") ? Aspect::Square : board_flag("story") ? Aspect::Story : Aspect::Landscape;
  // Only the composition: no recording rig, no board values of its own.
  doc.erase("include");
  // Must come after the board_flag calls above, which read the aspect from it.
  doc.erase("board");
  // Picture entries hold bare file names, so the loader is given the folder they lie in.
  const std::filesystem::path folder = GR_TRY(absolute_path(path, path.string())).parent_path();
  const int active = engine.active_scene();
  Result<int> loaded = SceneLoader::load_text(engine, doc.dump(), path.string(), folder);
  // Restored before the result is checked, so a failed load also leaves the caller's active scene
  // as it was.
  engine.set_active_scene(active);
  const int scene = GR_TRY(loaded);
  const GameObject* canvas = nullptr;
  for (GameObject* root : engine.roots(scene)) {
    root->set_active(false);  // nothing of it is drawn or run
    if (root->name() == "Composition") canvas = root;
  }
  Composition c;
  if (canvas) c = read_composition_objects(*canvas);
  // Comes after the copy into c, because unloading ends the objects canvas points to; from here on
  // the pointer is only tested for null. The scene is unloaded whether or not the canvas was
  // found.
  engine.unload_scene(scene);
  if (!canvas) return R::failure(path.string() + " holds no \"Composition\" object");
  c.aspect = aspect;
  return c;
}

}  // namespace gr
