/*
 * Turns entries of a scene file into render objects: textures, sprites, materials, render
 * textures, raw bytes and the screen's settings. register_render_types hands the loaders and
 * by-name resolvers to AssetCatalog and SceneLoader as callbacks. A loader gets its JSON entry,
 * the scene context and the pointer text of that entry, checks the keys, reads the values and
 * builds the asset. Bad input goes to ctx.fail with a pointer to the spot, and the code after such
 * a call relies on it not returning. Sprites and resolvers that name a picture by path share one
 * weak cache.
 */
#include "platform/render/RenderRegistration.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/Reflection.h"
#include "platform/render/AssetCatalog.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderServices.h"
#include "platform/render/ResourceFolders.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneLoader.h"

namespace gr {
namespace {

using json = nlohmann::json;

// Looks only at the text after the last dot, in lower case: "tiles/A.PNG" passes, "png" without a
// dot does not. The file itself is not opened.
bool looks_like_picture_file(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot + 1));
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold in non-ASCII names.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "png" || ext == "jpg" || ext == "jpeg";
}

// Pictures named by path are loaded once while anything still uses them.
Texture2DPtr load_picture(const std::filesystem::path& file, SceneContext& ctx, const std::string& pointer) {
  // Weak pointers let a picture go once its last user drops it; the next request finds an expired
  // entry, loads the file again and overwrites the entry.
  static std::map<std::string, std::weak_ptr<Texture2D>> cache;
  std::error_code ec;
  const auto canonical = std::filesystem::weakly_canonical(file, ec);
  // The canonical path makes "a/../b.png" and "b.png" one key. If it can't be worked out, the path
  // as given is the key.
  const std::string key = (ec ? file : canonical).string();
  // For a new key, cache[key] adds an empty weak pointer, whose lock() is null, so new and expired
  // entries both fall through to loading.
  if (auto hit = cache[key].lock()) return hit;
  Result<Texture2DPtr> loaded = Texture2D::load_file(file);
  if (!loaded) ctx.fail(pointer, loaded.error());
  cache[key] = loaded.value();
  return loaded.value();
}

// An empty string counts as bilinear, so the setting is optional. The match is exact: "Point" with
// a capital is refused.
FilterMode filter_of(const json& e, SceneContext& ctx, const std::string& p) {
  const std::string f = AssetCatalog::string_at(e, "filter", ctx, p, false);
  if (f.empty() || f == "bilinear") return FilterMode::Bilinear;
  if (f == "point") return FilterMode::Point;
  ctx.fail(p + "/filter", "expected \"bilinear\" or \"point\", got \"" + f + "\"");
}

WrapMode wrap_of(const json& e, SceneContext& ctx, const std::string& p) {
  const std::string w = AssetCatalog::string_at(e, "wrap", ctx, p, false);
  if (w.empty() || w == "clamp") return WrapMode::Clamp;
  if (w == "repeat") return WrapMode::Repeat;
  ctx.fail(p + "/wrap", "expected \"clamp\" or \"repeat\", got \"" + w + "\"");
}

// Callers must test that the key exists first, since operator[] on a const json object is
// undefined for a missing key. The result has exactly n elements, so callers index it without
// checking.
std::vector<float> numbers(const json& e, const char* key, std::size_t n, SceneContext& ctx, const std::string& p) {
  const json& v = e[key];
  if (!v.is_array() || v.size() != n) ctx.fail(p + "/" + key, "expected an array of " + std::to_string(n) + " numbers");
  std::vector<float> out;
  for (const auto& x : v) {
    if (!x.is_number()) ctx.fail(p + "/" + key, "expected an array of " + std::to_string(n) + " numbers");
    out.push_back(x.get<float>());
  }
  return out;
}

AssetPtr load_texture(const json& e, SceneContext& ctx, const std::string& p) {
  AssetCatalog::check_keys(e, {"name", "type", "file", "filter", "wrap"}, ctx, p);
  const std::string file = AssetCatalog::string_at(e, "file", ctx, p);
  // A texture entry gets its own object (its sampling settings are its own), sharing no cache.
  Result<Texture2DPtr> loaded = Texture2D::load_file(AssetCatalog::file_path(ctx, file));
  if (!loaded) ctx.fail(p + "/file", loaded.error());
  Texture2DPtr t = std::move(loaded).value();
  // Set on the object just loaded, so two texture entries naming the same file can differ in
  // filter and wrap.
  t->filter_mode = filter_of(e, ctx, p);
  t->wrap_mode = wrap_of(e, ctx, p);
  return t;
}

// A file's bytes as they are (an encoded picture kept with the scene, say), up to 16 MB.
AssetPtr load_bytes(const json& e, SceneContext& ctx, const std::string& p) {
  AssetCatalog::check_keys(e, {"name", "type", "file"}, ctx, p);
  const std::string file = AssetCatalog::string_at(e, "file", ctx, p);
  auto bytes = read_input_file(AssetCatalog::file_path(ctx, file), "file", 16u << 20);
  if (!bytes) ctx.fail(p + "/file", bytes.error());
  auto asset = std::make_shared<TextAsset>();
  asset->bytes = std::move(bytes).value();
  return asset;
}

// The picture comes from an earlier texture asset or from a file. When both keys are present
// "texture" wins, and "file", "filter" and "wrap" are not read.
AssetPtr load_sprite(const json& e, SceneContext& ctx, const std::string& p) {
  AssetCatalog::check_keys(e, {"name", "type", "file", "texture", "rect", "pivot", "pixelsPerUnit", "filter", "wrap"},
                           ctx, p);
  TexturePtr texture;
  if (e.contains("texture")) {
    const std::string tn = AssetCatalog::string_at(e, "texture", ctx, p);
    // The cast gives null both for an unknown name and for an asset that is no Texture, so one
    // error covers the two.
    texture = std::dynamic_pointer_cast<Texture>(AssetCatalog::find(tn, "Texture", ctx));
    if (!texture) ctx.fail(p + "/texture", "no texture named \"" + tn + "\" before this entry");
  } else if (e.contains("file")) {
    auto t = load_picture(AssetCatalog::file_path(ctx, AssetCatalog::string_at(e, "file", ctx, p)), ctx, p + "/file");
    t->filter_mode = filter_of(e, ctx, p);
    t->wrap_mode = wrap_of(e, ctx, p);
    texture = t;
  } else {
    ctx.fail(p, "a sprite needs a \"texture\" (a texture asset) or a \"file\" (a picture)");
  }
  // Without a "rect" the sprite covers the whole texture: a 64 × 32 picture gives {0, 0, 64, 32}.
  // The texture can't be null here, as the branches above end in ctx.fail otherwise.
  RectF rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  if (e.contains("rect")) {
    auto r = numbers(e, "rect", 4, ctx, p);
    rect = {r[0], r[1], r[2], r[3]};
  }
  Vec2 pivot{0.5f, 0.5f};
  if (e.contains("pivot")) {
    auto v = numbers(e, "pivot", 2, ctx, p);
    pivot = {v[0], v[1]};
  }
  const float ppu = AssetCatalog::number_at(e, "pixelsPerUnit", Sprite::kDefaultPixelsPerUnit, ctx, p);
  // A RenderError knows nothing of the scene file, so it is turned into a failure that points at
  // this entry.
  try {
    return Sprite::create(texture, rect, pivot, ppu);
  } catch (const RenderError& err) {
    ctx.fail(p, err.what());
  }
}

AssetPtr load_material(const json& e, SceneContext& ctx, const std::string& p) {
  AssetCatalog::check_keys(e, {"name", "type", "shader", "floats"}, ctx, p);
  const std::string shader_name = AssetCatalog::string_at(e, "shader", ctx, p);
  auto shader = ShaderRegistry::instance().find(shader_name);
  if (!shader) {
    // The error lists the registered names, with ", " before each one but the first.
    std::string known;
    for (const auto& n : ShaderRegistry::instance().names()) known += (known.empty() ? "" : ", ") + n;
    ctx.fail(p + "/shader", "unknown shader \"" + shader_name + "\" (known: " + known + ")");
  }
  auto m = Material::create(shader);
  if (e.contains("floats")) {
    const json& f = e["floats"];
    if (!f.is_object()) ctx.fail(p + "/floats", "expected an object of property names and numbers");
    for (auto it = f.begin(); it != f.end(); ++it) {
      if (!it.value().is_number()) ctx.fail(p + "/floats/" + it.key(), "expected a number");
      // Checked before setting, so a misspelt property name is reported with its own pointer.
      if (!m->has_property(it.key()))
        ctx.fail(p + "/floats/" + it.key(), "the shader \"" + shader_name + "\" has no property \"" + it.key() + "\"");
      m->set_float(it.key(), it.value().get<float>());
    }
  }
  return m;
}

AssetPtr load_render_texture(const json& e, SceneContext& ctx, const std::string& p) {
  AssetCatalog::check_keys(e, {"name", "type", "size", "depth", "filter", "wrap"}, ctx, p);
  if (!e.contains("size")) ctx.fail(p, "a render texture needs a \"size\": [width, height]");
  auto s = numbers(e, "size", 2, ctx, p);
  // Converting to int cuts fractions: a depth of 24.5 becomes 24, and a size of [256.9, 128]
  // becomes 256 × 128. RenderTexture::create then throws for a bad size or a depth other than 0,
  // 16, 24 or 32, and the catch below reports it.
  const int depth = static_cast<int>(AssetCatalog::number_at(e, "depth", 0, ctx, p));
  try {
    auto rt = RenderTexture::create(static_cast<int>(s[0]), static_cast<int>(s[1]), depth);
    rt->filter_mode = filter_of(e, ctx, p);
    rt->wrap_mode = wrap_of(e, ctx, p);
    return rt;
  } catch (const RenderError& err) {
    ctx.fail(p, err.what());
  }
}

// {"size": [w, h], "dpi": d, "fullScreen": b}: the virtual screen a scene wants (headless runs,
// the benchmark); later scenes may change it again.
void load_screen(const json& j, SceneContext& ctx, const std::string& p) {
  if (!j.is_object()) ctx.fail(p, "expected {\"size\": [width, height], \"dpi\": ..., \"fullScreen\": ...}");
  AssetCatalog::check_keys(j, {"size", "dpi", "fullScreen"}, ctx, p);
  Screen& screen = ctx.engine.service<Screen>();
  // Starts from the current screen, so fields left out keep their values: {"dpi": 320} on a 1080 ×
  // 1920 screen changes only the density. This needs the Screen service to be there already.
  ScreenSettings s{screen.width(), screen.height(), screen.dpi()};
  if (j.contains("size")) {
    auto v = numbers(j, "size", 2, ctx, p);
    s.width = static_cast<int>(v[0]);
    s.height = static_cast<int>(v[1]);
  }
  s.dpi = AssetCatalog::number_at(j, "dpi", s.dpi, ctx, p);
  try {
    RenderServices::install(ctx.engine, s);  // installed already: changes the screen
    // ScreenSettings has no full-screen flag, so it is set on the screen itself, and only when the
    // scene names it.
    if (j.contains("fullScreen")) {
      if (!j["fullScreen"].is_boolean()) ctx.fail(p + "/fullScreen", "expected true or false");
      screen.set_full_screen(j["fullScreen"].get<bool>());
    }
  } catch (const RenderError& e) {
    ctx.fail(p, e.what());
  }
}

AssetPtr resolve_shader(std::string_view name, SceneContext&) { return ShaderRegistry::instance().find(name); }

// Other names give null without touching the disk. The pointer is empty because a resolver gets
// only a name, not a place in the scene file.
AssetPtr resolve_picture(std::string_view name, SceneContext& ctx) {
  if (!looks_like_picture_file(name)) return nullptr;
  return load_picture(AssetCatalog::file_path(ctx, std::string(name)), ctx, "");
}

AssetPtr resolve_sprite(std::string_view name, SceneContext& ctx) {
  if (!looks_like_picture_file(name)) return nullptr;
  // The sprite's texture comes from the shared cache, so it is the same object resolve_picture
  // gives for that path while it is alive.
  return Sprite::whole(load_picture(AssetCatalog::file_path(ctx, std::string(name)), ctx, ""));
}

}  // namespace

// Callers on other threads wait in call_once until the first has finished. If registration throws,
// the flag stays unset and the next call tries again.
void register_render_types() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The strings are the names used from outside; the member pointers say what they reach.
    // "clearFlags" goes through a getter and setter, while the fields bind to the members
    // directly. The bounds of "fieldOfView" leave out 0 and 180 degrees, at which a perspective
    // view breaks down.
    ComponentRegistry::instance()
        .add<Camera>("Camera")
        .field("targetTexture", &Camera::target_texture)
        .field("backgroundColor", &Camera::background_color)
        .property("clearFlags", &Camera::get_clear_flags, &Camera::set_clear_flags)
        .field("depth", &Camera::depth)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographic_size)
        .field("fieldOfView", &Camera::field_of_view, FieldOptions{.min = 0.01f, .max = 179})
        .field("nearClipPlane", &Camera::near_clip_plane)
        .field("farClipPlane", &Camera::far_clip_plane)
        .field("cullingMask", &Camera::culling_mask)
        .op("render", &Camera::render);

    AssetCatalog::install();
    SceneLoader::register_section("screen", SceneLoader::SectionPhase::BeforeObjects, load_screen);
    AssetCatalog::add_type("texture", load_texture);
    AssetCatalog::add_type("sprite", load_sprite);
    AssetCatalog::add_type("bytes", load_bytes);
    AssetCatalog::add_type("material", load_material);
    AssetCatalog::add_type("renderTexture", load_render_texture);
    AssetCatalog::add_resolver("Shader", resolve_shader);
    // Both labels get the same resolver and so the same cached object for a path.
    for (const char* label : {"Texture", "Texture2D"}) AssetCatalog::add_resolver(label, resolve_picture);
    AssetCatalog::add_resolver("Sprite", resolve_sprite);
  });
}

}  // namespace gr
