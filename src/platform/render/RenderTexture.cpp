/*
 * Builds render textures with a checked depth and keeps one active texture for the whole process,
 * not one per engine.
 */
#include "platform/render/RenderTexture.h"

namespace gr {
namespace {
std::weak_ptr<RenderTexture>& active_slot() {
  static std::weak_ptr<RenderTexture> slot;
  return slot;
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth_bits) : Texture(width, height), depth_(depth_bits) {
  if (depth_bits != 0 && depth_bits != 16 && depth_bits != 24 && depth_bits != 32)
    throw RenderError("a render texture's depth buffer has 0, 16, 24 or 32 bits, got " + std::to_string(depth_bits));
}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height, int depth_bits) {
  return std::make_shared<RenderTexture>(width, height, depth_bits);
}

void RenderTexture::set_active(const std::shared_ptr<RenderTexture>& texture) { active_slot() = texture; }

// Gives null both when nothing was set and when the last owner has gone, so the result needs a
// check before use.
std::shared_ptr<RenderTexture> RenderTexture::active() { return active_slot().lock(); }

}  // namespace gr
