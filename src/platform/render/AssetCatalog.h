#pragma once
// Assets in scene files: the "assets" section (an array of named entries, each of a registered
// type) and the resolver that finds assets a file names but does not declare (built-in shaders,
// picture and font files by path). The render layer registers the types "texture", "sprite",
// "material" and "renderTexture"; the text layer adds "font", the animation layer "clip".
//
//   "assets": [
//     {"name": "logo", "type": "texture", "file": "../assets/pictures/logo.png"},
//     {"name": "logoSprite", "type": "sprite", "texture": "logo", "pivot": [0.5, 0.5]},
//     {"name": "grey", "type": "material", "shader": "Glyphreel/GrayScale",
//      "floats": {"_LuminosityAmount": 0.5}}
//   ]
//
// Entries are made in file order, so an entry may refer to the ones before it. File paths are
// relative to the scene file's folder unless absolute. A bad entry refuses the file (SceneContext::
// fail), naming the file, the entry's place and what is wrong (a picture that does not decode
// refuses the whole file).
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Value.h"

namespace gr {

class SceneContext;

class AssetCatalog {
 public:
  using Loader = std::function<AssetPtr(const nlohmann::json& entry, SceneContext& ctx, const std::string& pointer)>;
  // Resolves a name that a file uses but does not declare, for one wanted kind label ("Shader",
  // "Texture2D", "Font"...); returns null when it does not know the name.
  using Resolver = std::function<AssetPtr(std::string_view name, SceneContext& ctx)>;

  // Registers the "assets" section and the scene loader's asset resolver (once per process).
  static void install();
  static void add_type(std::string type, Loader loader);
  static void add_resolver(std::string wanted_label, Resolver resolver);

  // Helpers for loaders.
  static std::filesystem::path file_path(const SceneContext& ctx, const std::string& file);
  // An asset declared earlier in the file or known to the resolvers, of the wanted label.
  static AssetPtr find(std::string_view name, std::string_view wanted_label, SceneContext& ctx);
  // Fails with "unknown key" for keys of `entry` outside `allowed`.
  static void check_keys(const nlohmann::json& entry, const std::set<std::string>& allowed, SceneContext& ctx,
                         const std::string& pointer);
  static std::string string_at(const nlohmann::json& entry, const char* key, SceneContext& ctx,
                               const std::string& pointer, bool required = true);
  static float number_at(const nlohmann::json& entry, const char* key, float fallback, SceneContext& ctx,
                         const std::string& pointer);
};

}  // namespace gr
