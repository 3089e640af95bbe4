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
  allocated_ = false;
  ++version_;
}

Bitmap& Texture::pixels() {
  const Texture& self = *this;
  self.pixels();
  ++version_;
  return pixels_;
}

const Bitmap& Texture::pixels() const {
  if (!allocated_) {
    pixels_.reset(width_, height_);
    allocated_ = true;
  }
  return pixels_;
}

bool Texture::known_opaque() const {
  if (opaque_version_ != version_) {
    opaque_ = allocated_;
    if (allocated_)
      for (const Rgba8& p : pixels_.pixels())
        if (p.a != 255) {
          opaque_ = false;
          break;
        }
    opaque_version_ = version_;
  }
  return opaque_;
}

}  // namespace gr
