/*
 * Keeps a texture's pixels lazily: sizing only notes the size, a fill before the pixels exist only
 * notes the colour, and the first `pixels()` allocates them. The opaque flag and the premultiplied
 * copy remember the version they were computed from, so they are redone only when asked for after
 * a change.
 */
#include "platform/render/Texture.h"

namespace gr {

Texture::Texture(int width, int height) { set_size(width, height); }

void Texture::set_size(int width, int height) {
  if (const std::string why = TextureLimits::check(width, height); !why.empty())
    throw RenderError("cannot size a texture " + std::to_string(width) + " × " + std::to_string(height) + ": " + why);
  width_ = width;
  height_ = height;
  drop_storage();
}

void Texture::drop_storage() {
  pixels_ = Bitmap();
  allocated_ = made_ = false;
  fill_ = {};
  version_.bump();
}

void Texture::assign_pixels(const Bitmap& from) {
  if (from.width() != width_ || from.height() != height_)
    throw RenderError("cannot take a " + std::to_string(from.width()) + " × " + std::to_string(from.height()) +
                      " picture as the pixels of a " + std::to_string(width_) + " × " + std::to_string(height_) +
                      " texture");
  if (&from != &pixels_) pixels_ = from;
  allocated_ = made_ = true;
  version_.bump();
}

void Texture::fill(Rgba8 colour) {
  if (made_) {
    pixels().fill(colour);
    return;
  }
  fill_ = colour;
  allocated_ = true;
  version_.bump();
}

Bitmap& Texture::pixels() {
  const Texture& self = *this;
  self.pixels();
  // The bump comes before the caller's write, so writing later through a kept reference needs
  // `mark_changed()`.
  version_.bump();
  return pixels_;
}

const Bitmap& Texture::pixels() const {
  if (!made_) {
    // Making the noted pixels changes nothing visible, so the version stays.
    pixels_.reset(width_, height_, fill_);
    allocated_ = made_ = true;
  }
  return pixels_;
}

const Bitmap& Texture::premultiplied() const {
  if (known_opaque()) return pixels();
  if (premultiplied_version_ != version_.value()) {
    const Bitmap& src = pixels();
    if (premultiplied_.width() != src.width() || premultiplied_.height() != src.height())
      premultiplied_.reset(src.width(), src.height());
    const auto in = src.pixels();
    auto out = premultiplied_.pixels();
    // x / 255 rounded, without a division: 255 * 128 = 32640 gives (32768 + 128) >> 8 = 128.
    auto div255 = [](unsigned x) { return static_cast<std::uint8_t>((x + 128 + ((x + 128) >> 8)) >> 8); };
    for (std::size_t i = 0; i < in.size(); ++i) {
      const Rgba8 c = in[i];
      out[i] = c.a == 255 ? c : Rgba8{div255(c.r * c.a), div255(c.g * c.a), div255(c.b * c.a), c.a};
    }
    premultiplied_version_ = version_.value();
  }
  return premultiplied_;
}

bool Texture::known_opaque() const {
  if (opaque_version_ != version_.value()) {
    opaque_ = allocated_;
    // A noted fill answers for every pixel without allocating them.
    if (allocated_ && !made_) opaque_ = fill_.a == 255;
    if (made_)
      for (const Rgba8& p : pixels_.pixels())
        if (p.a != 255) {
          opaque_ = false;
          break;
        }
    opaque_version_ = version_.value();
  }
  return opaque_;
}

}  // namespace gr
