#pragma once
// PNG snapshots of a texture or of the screen (`glyphreel run SCENE --snapshot out.png`).
// Files are written to a temporary name beside the target and renamed into place; a failure
// names the file and what to do.
#include <filesystem>

#include "platform/engine/Result.h"

namespace gr {

class Engine;
class Texture;

Result<void> save_texture_png(const Texture& texture, const std::filesystem::path& file);
// What the engine's screen shows now (after the last frame rendered).
Result<void> save_screen_png(Engine& engine, const std::filesystem::path& file);

}  // namespace gr
