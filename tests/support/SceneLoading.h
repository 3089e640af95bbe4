#pragma once
// Loads a scene a test builds on. Such a scene must load: a refusal ends the test there, with the
// loader's message, instead of letting it go on against a scene that is not there. (A test of a
// refusal calls SceneLoader and checks the error itself.)
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/scene/SceneLoader.h"

namespace gr::testing {

inline int loaded_scene(Result<int> loaded) {
  if (!loaded) throw std::runtime_error("the test's scene was refused: " + loaded.error());
  return loaded.value();
}

inline int load_scene_text(Engine& engine, std::string_view text, std::string name,
                           std::filesystem::path base = std::filesystem::current_path()) {
  return loaded_scene(SceneLoader::load_text(engine, text, std::move(name), std::move(base)));
}

inline int load_scene_file(Engine& engine, const std::filesystem::path& file) {
  return loaded_scene(SceneLoader::load_file(engine, file));
}

}  // namespace gr::testing
