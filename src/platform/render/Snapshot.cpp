/*
 * Writes PNG files: a texture's pixels go to the codec once neither side is found to be 0, while a
 * screen snapshot is left to the engine's `Screen` service.
 */
#include "platform/render/Snapshot.h"

#include "platform/engine/Engine.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderServices.h"
#include "platform/render/Texture.h"

namespace gr {

Result<void> save_texture_png(const Texture& texture, const std::filesystem::path& file) {
  if (texture.width() == 0 || texture.height() == 0)
    return Error{"cannot save texture '" + texture.name + "' as " + file.string() + ": it is empty (0 pixels)"};
  return ImageCodec::write_png(texture.pixels(), file);
}

Result<void> save_screen_png(Engine& engine, const std::filesystem::path& file) {
  return engine.service<Screen>().save_png(file);
}

}  // namespace gr
