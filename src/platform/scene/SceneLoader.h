#pragma once
// Loads scene files (JSON, docs/scene-format.md) into the engine: the object tree, components
// with their field values, and the sections that other layers register (assets, the state board,
// graphs, animation clips...).
//
// A bad file is refused: load_file and load_text return an error "<file>: <place>: <what is
// wrong>", the place being a JSON pointer (/objects/0/components/1/fields/width) or, for a syntax
// error, a line and column; objects already made for it are destroyed again. Inside a load the
// refusal unwinds as an exception private to the loader (SceneContext::fail, called by every
// section and extension handler), which the two entry points turn into their error; it never
// reaches their callers. Components wake (awake, on_enable) only after the whole tree is built and
// every field is set, so they see their references resolved.
//
// Extension points, registered once per process by the layer that owns them:
//  - a top-level section ("assets", "board", ...) read before or after the objects;
//  - extra keys on a component entry of a given type ("graph" on StateGraph, "states" on Animator);
//  - how a field of kind Asset is resolved from its JSON name.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Result.h"
#include "platform/engine/Value.h"

namespace gr {

class Component;
class Engine;
class GameObject;

// What a section or component handler gets while a file loads.
class SceneContext {
 public:
  Engine& engine;
  int scene = 0;
  std::string file;                    // the file's name for messages
  std::filesystem::path base_folder;   // folder of the file, for relative asset paths
  std::map<std::string, AssetPtr> assets;  // assets declared by the file, by name
  // The place of the asset name being resolved while an asset resolver runs: a resolver that
  // fails without a place of its own (a picture or font named by a field) is reported there.
  std::string resolving_at;

  SceneContext(Engine& e, int s, std::string f, std::filesystem::path base)
      : engine(e), scene(s), file(std::move(f)), base_folder(std::move(base)) {}

  // Refuses the file: the load ends and its entry point returns "<file>: <pointer>: <message>";
  // an empty pointer is `resolving_at`, or "/". Only for handlers called during a load.
  [[noreturn]] void fail(std::string_view pointer, std::string_view message) const;
  // Refuses (fail) the first key of the JSON object `obj` that is not in `allowed`, naming the
  // known ones; `what` names the entry ("a state").
  void check_keys(const nlohmann::json& obj, const std::set<std::string>& allowed, const std::string& pointer,
                  std::string_view what) const;
  // An object of this scene by its slash path from a root ("Canvas/Panel/Title").
  GameObject* object_at(std::string_view path) const;
  // JSON -> value of the given kind; `pointer` names the place for errors. Object and component
  // references are resolved against this scene's objects (so call it after objects exist).
  Value to_value(const nlohmann::json& j, ValueKind kind, ValueKind element_kind,
                 std::string_view wanted_label, const std::string& pointer);

  std::vector<GameObject*> created;  // every object the file made, in creation order
};

// The JSON pointer of a member (its key escaped as "~0", "~1") or an item under `pointer`.
std::string pointer_at(const std::string& pointer, std::string_view key);
std::string pointer_at(const std::string& pointer, std::size_t index);

// A colour written as "#rrggbb" or "#rrggbbaa" (hex digits of either case); nothing when it is not.
std::optional<Color> parse_hex_colour(std::string_view text);

class SceneLoader {
 public:
  enum class SectionPhase { BeforeObjects, AfterObjects };
  using SectionHandler = std::function<void(const nlohmann::json& section, SceneContext& ctx,
                                            const std::string& pointer)>;
  using ComponentExtension = std::function<void(Component& component, const nlohmann::json& entry,
                                                SceneContext& ctx, const std::string& pointer)>;
  // Resolves an asset named in scene data ("name" or {"asset": "name"}) to an asset of the
  // wanted kind label ("Texture", "Font", "Sprite", ...); returns null when unknown.
  using AssetResolver =
      std::function<AssetPtr(std::string_view name, std::string_view wanted_label, SceneContext& ctx)>;

  static void register_section(std::string name, SectionPhase phase, SectionHandler handler);
  // `keys` are the extra entry keys the extension reads (others stay errors).
  static void register_component_extension(std::string type_name, std::vector<std::string> keys,
                                           ComponentExtension handler);
  static void set_asset_resolver(AssetResolver resolver);
  // Where the scene parts a file names in "include" are found: <folder>/<name>.json.
  static void set_include_folder(std::filesystem::path folder);

  // A scene file larger than this is refused before it is read: the shipped scenes are a few KB,
  // and an endless or huge input (a device, a mistyped name) must not fill the memory first.
  static constexpr std::uint64_t kMaxFileBytes = 8u << 20;

  // Loads a file into a new scene of the engine and returns the scene's index, or the refusal
  // naming the file. The file must be a regular file of at most kMaxFileBytes.
  static Result<int> load_file(Engine& engine, const std::filesystem::path& file);
  // Same for text; `name` stands for the file in messages and `base` resolves relative paths.
  static Result<int> load_text(Engine& engine, std::string_view text, std::string name,
                               std::filesystem::path base = std::filesystem::current_path());
};

}  // namespace gr
