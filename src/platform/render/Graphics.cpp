/*
 * Fills one texture from another in software. A blit that needs neither scaling nor a shader
 * program becomes a plain copy; otherwise one quad covering the destination goes through the
 * Rasterizer. Where pixels were written, both paths finish by restoring full alpha in RGB24
 * textures.
 */
#include "platform/render/Graphics.h"

#include <algorithm>

#include "platform/render/Rasterizer.h"
#include "platform/render/Texture2D.h"

namespace gr {
namespace {
void keep_opaque_if_rgb(Texture& t) {
  // RGB24 textures still store an alpha byte per pixel, which a copy or draw may have changed.
  if (auto* t2 = dynamic_cast<Texture2D*>(&t); t2 && t2->format() == TextureFormat::RGB24)
    for (Rgba8& p : t.pixels().pixels()) p.a = 255;
}
}  // namespace

void Graphics::blit(const Texture& source, Texture& destination, const Material* material) {
  if (destination.width() == 0 || destination.height() == 0) return;
  // A material whose shader has no program counts as no material.
  const bool plain = !material || !material->shader().has_program();
  if (plain && source.width() == destination.width() && source.height() == destination.height()) {
    copy_texture(source, destination);
    return;
  }
  Bitmap copy;
  const Bitmap* src = &source.premultiplied();
  // Drawing a texture onto itself would sample pixels already overwritten, so it reads from a
  // copy.
  if (&source == &destination) {
    copy = *src;
    src = &copy;
  }
  QuadDraw q;
  q.rect = {0, 0, static_cast<float>(destination.width()), static_cast<float>(destination.height())};
  q.image = src;
  q.image_premultiplied = true;
  q.filter = source.filter_mode;
  q.wrap = WrapMode::Clamp;
  // Replace keeps the old destination from showing through transparent source pixels.
  q.blend = BlendMode::Replace;
  q.material = plain ? nullptr : material;
  Rasterizer::draw(destination.pixels(), q);
  keep_opaque_if_rgb(destination);
}

void Graphics::copy_texture(const Texture& source, Texture& destination) {
  if (source.width() != destination.width() || source.height() != destination.height())
    throw RenderError("cannot copy a " + std::to_string(source.width()) + " × " + std::to_string(source.height()) +
                      " texture into a " + std::to_string(destination.width()) + " × " +
                      std::to_string(destination.height()) + " one: copies need equal sizes (blit to scale)");
  if (&source == &destination) return;
  // One pass: the destination's pixels are not filled before they are overwritten.
  destination.assign_pixels(source.pixels());
  keep_opaque_if_rgb(destination);
}

}  // namespace gr
