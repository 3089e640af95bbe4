/*
 * Turns the "assets" array of a scene file into named objects and looks up assets by name. Loaders
 * are registered per type and resolvers per wanted label, both in one process-wide table. While a
 * file loads, each entry goes to its type's loader and the result lands in the scene context,
 * where later entries can find it. Types and resolvers must therefore be added before a scene that
 * uses them is loaded.
 */
#include "platform/render/AssetCatalog.h"

#include <map>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/SceneLoader.h"

namespace gr {
namespace {

using json = nlohmann::json;

// A type has one loader, and a label can have several resolvers. The multimap keeps equal labels
// in the order they were added, which is the order in which they are asked.
struct Tables {
  std::map<std::string, AssetCatalog::Loader> types;
  std::multimap<std::string, AssetCatalog::Resolver> resolvers;
  // Built on first use, so registration works even from the initialiser of another static object.
  static Tables& get() {
    static Tables t;
    return t;
  }
};

// Makes the entries one by one. It relies on ctx.fail not returning: after an unknown type, for
// example, the iterator used to call the loader would be the end of the map. With the pointer
// "/assets", a bad type in the third entry is reported at "/assets/2/type".
void load_section(const json& section, SceneContext& ctx, const std::string& pointer) {
  if (!section.is_array()) ctx.fail(pointer, "expected an array of asset entries {\"name\": ..., \"type\": ...}");
  auto& types = Tables::get().types;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const json& e = section[i];
    const std::string p = pointer + "/" + std::to_string(i);
    if (!e.is_object()) ctx.fail(p, "expected an asset entry {\"name\": ..., \"type\": ...}");
    const std::string name = AssetCatalog::string_at(e, "name", ctx, p);
    if (name.empty()) ctx.fail(p + "/name", "an asset needs a non-empty name");
    if (ctx.assets.count(name)) ctx.fail(p + "/name", "the asset name \"" + name + "\" is used twice in this file");
    const std::string type = AssetCatalog::string_at(e, "type", ctx, p);
    auto it = types.find(type);
    if (it == types.end()) {
      std::string known;
      for (const auto& [t, l] : types) known += (known.empty() ? "" : ", ") + t;
      ctx.fail(p + "/type", "unknown asset type \"" + type + "\" (known: " + known + ")");
    }
    AssetPtr asset = it->second(e, ctx, p);
    if (!asset) ctx.fail(p, "the " + type + " asset \"" + name + "\" could not be made");
    asset->name = name;
    // Stored only after the loader has returned, so an entry cannot find itself by name, only the
    // entries before it.
    ctx.assets[name] = std::move(asset);
  }
}

}  // namespace

void AssetCatalog::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    SceneLoader::register_section("assets", SceneLoader::SectionPhase::BeforeObjects, load_section);
    // Asks only the resolvers of the wanted label and takes the first non-null answer; unlike
    // find(), it does not look at the assets declared in the file.
    SceneLoader::set_asset_resolver([](std::string_view name, std::string_view wanted, SceneContext& ctx) -> AssetPtr {
      auto range = Tables::get().resolvers.equal_range(std::string(wanted));
      for (auto it = range.first; it != range.second; ++it)
        if (AssetPtr a = it->second(name, ctx)) return a;
      return nullptr;
    });
  });
}

// Adding a type again replaces its earlier loader, whereas add_resolver() keeps the earlier ones
// and puts the new one behind them.
void AssetCatalog::add_type(std::string type, Loader loader) { Tables::get().types[std::move(type)] = std::move(loader); }

void AssetCatalog::add_resolver(std::string wanted_label, Resolver resolver) {
  Tables::get().resolvers.emplace(std::move(wanted_label), std::move(resolver));
}

std::filesystem::path AssetCatalog::file_path(const SceneContext& ctx, const std::string& file) {
  std::filesystem::path p(file);
  if (p.is_absolute()) return p;
  return ctx.base_folder / p;
}

// A declared asset wins over the resolvers and is returned whatever its kind, since the label only
// selects resolvers. Null means that nobody knew the name.
AssetPtr AssetCatalog::find(std::string_view name, std::string_view wanted_label, SceneContext& ctx) {
  if (auto it = ctx.assets.find(std::string(name)); it != ctx.assets.end()) return it->second;
  auto range = Tables::get().resolvers.equal_range(std::string(wanted_label));
  for (auto it = range.first; it != range.second; ++it)
    if (AssetPtr a = it->second(name, ctx)) return a;
  return nullptr;
}

// The entry must be a JSON object, because the iterator has no keys on an array. The allowed names
// are listed in sorted order, as the set holds them.
void AssetCatalog::check_keys(const json& entry, const std::set<std::string>& allowed, SceneContext& ctx,
                              const std::string& pointer) {
  for (auto it = entry.begin(); it != entry.end(); ++it)
    if (!allowed.count(it.key())) {
      std::string list;
      for (const auto& k : allowed) list += (list.empty() ? "" : ", ") + k;
      ctx.fail(pointer + "/" + it.key(), "unknown key '" + it.key() + "' (known: " + list + ")");
    }
}

std::string AssetCatalog::string_at(const json& entry, const char* key, SceneContext& ctx, const std::string& pointer,
                                    bool required) {
  // Tested first because operator[] on a const JSON object must not be given a missing key. An
  // optional key that is absent reads as an empty string, but one of the wrong type still fails.
  if (!entry.contains(key)) {
    if (required) ctx.fail(pointer, std::string("the entry needs a string \"") + key + "\"");
    return {};
  }
  if (!entry[key].is_string()) ctx.fail(pointer + "/" + key, "expected a string");
  return entry[key].get<std::string>();
}

float AssetCatalog::number_at(const json& entry, const char* key, float fallback, SceneContext& ctx,
                              const std::string& pointer) {
  if (!entry.contains(key)) return fallback;
  if (!entry[key].is_number()) ctx.fail(pointer + "/" + key, "expected a number");
  return entry[key].get<float>();
}

}  // namespace gr
