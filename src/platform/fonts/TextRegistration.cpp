#include "platform/fonts/TextRegistration.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/fonts/Font.h"
#include "platform/render/AssetCatalog.h"
#include "platform/render/RenderRegistration.h"
#include "platform/scene/SceneLoader.h"

namespace gr {
namespace {

using json = nlohmann::json;

bool looks_like_font_file(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "ttf" || ext == "otf" || ext == "ttc";
}

// Fonts named by path are opened once while anything still uses them.
FontPtr open_font(const std::filesystem::path& file, SceneContext& ctx, const std::string& pointer) {
  static std::map<std::string, std::weak_ptr<Font>> cache;
  std::error_code ec;
  const auto canonical = std::filesystem::weakly_canonical(file, ec);
  const std::string key = (ec ? file : canonical).string();
  if (auto hit = cache[key].lock()) return hit;
  auto loaded = Font::load(file);
  if (!loaded) ctx.fail(pointer, loaded.error());
  cache[key] = loaded.value();
  return loaded.value();
}

AssetPtr load_font(const json& e, SceneContext& ctx, const std::string& p) {
  AssetCatalog::check_keys(e, {"name", "type", "file", "fallbacks"}, ctx, p);
  // A declared font is its own object: its fallback list belongs to this entry.
  auto loaded = Font::load(AssetCatalog::file_path(ctx, AssetCatalog::string_at(e, "file", ctx, p)));
  if (!loaded) ctx.fail(p + "/file", loaded.error());
  FontPtr f = std::move(loaded).value();
  if (e.contains("fallbacks")) {
    const json& fb = e["fallbacks"];
    if (!fb.is_array()) ctx.fail(p + "/fallbacks", "expected an array of font names");
    for (std::size_t i = 0; i < fb.size(); ++i) {
      const std::string fp = p + "/fallbacks/" + std::to_string(i);
      if (!fb[i].is_string()) ctx.fail(fp, "expected a font name");
      auto other = std::dynamic_pointer_cast<Font>(AssetCatalog::find(fb[i].get<std::string>(), "Font", ctx));
      if (!other) ctx.fail(fp, "no font named \"" + fb[i].get<std::string>() + "\" before this entry");
      f->fallbacks.push_back(other);
    }
  }
  return f;
}

AssetPtr resolve_font(std::string_view name, SceneContext& ctx) {
  const auto file = AssetCatalog::file_path(ctx, std::string(name));
  // A file by that name is meant as the font even without a font's extension: opening it says
  // what is wrong with it (not a font, a folder) instead of "no Font asset named".
  std::error_code ec;
  if (!looks_like_font_file(name) && !std::filesystem::exists(file, ec)) return nullptr;
  return open_font(file, ctx, "");
}

}  // namespace

void register_text_types() {
  static std::once_flag once;
  std::call_once(once, [] {
    register_render_types();
    AssetCatalog::add_type("font", load_font);
    AssetCatalog::add_resolver("Font", resolve_font);
  });
}

}  // namespace gr
