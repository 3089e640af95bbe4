/*
 * Fills readable textures from decoded pictures, callers' arrays and rectangles of render
 * textures, and hands the pixels back one by one, as an array or as bytes in the texture's format.
 * The pixel writers here force alpha 255 for RGB24, because `known_opaque()` answers from that
 * format alone. A size change drops the pixels, so `load_image` and `reinitialize` set the size
 * first and write afterwards.
 */
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderTexture.h"

namespace gr {

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipmaps)
    : Texture(width, height), format_(format), mipmaps_(mipmaps) {}

std::shared_ptr<Texture2D> Texture2D::create(int width, int height, TextureFormat format, bool mipmaps) {
  auto t = std::make_shared<Texture2D>(width, height, format, mipmaps);
  // Pixels start as transparent black, which would break RGB24's rule of alpha 255, so they are
  // made opaque at once.
  if (format == TextureFormat::RGB24 && width > 0 && height > 0) t->pixels().fill({0, 0, 0, 255});
  return t;
}

Result<std::shared_ptr<Texture2D>> Texture2D::load_file(const std::filesystem::path& file) {
  DecodedPicture d = GR_TRY(ImageCodec::decode_file(file));
  auto t = from_bitmap(std::move(d.bitmap));
  t->name = file.stem().string();
  return t;
}

std::shared_ptr<Texture2D> Texture2D::from_bitmap(Bitmap bitmap) {
  auto t = std::make_shared<Texture2D>(bitmap.width(), bitmap.height(), TextureFormat::RGBA32, false);
  // The size was taken from `bitmap` above, before this move can leave it empty.
  t->pixels() = std::move(bitmap);
  return t;
}

Bitmap Texture2D::fallback_bitmap() {
  Bitmap b(8, 8);
  // The sum is even in the bottom-left and top-right squares (magenta) and odd in the other two:
  // (5, 1) gives 1 + 0, black.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) b.at(x, y) = ((x / 4 + y / 4) % 2 == 0) ? Rgba8{255, 0, 255, 255} : Rgba8{0, 0, 0, 255};
  return b;
}

void Texture2D::conform(Bitmap& b) const {
  if (format_ != TextureFormat::RGB24) return;
  for (Rgba8& p : b.pixels()) p.a = 255;
}

bool Texture2D::load_image(std::span<const std::uint8_t> bytes, std::string_view what) {
  Result<DecodedPicture> decoded = ImageCodec::decode(bytes, what);
  if (!decoded) {
    last_error_ = decoded.error();
    Log::warning("cannot load the picture into texture '" + name + "': " + decoded.error() +
                 "; the texture shows the fallback picture");
    // The size must match `fallback_bitmap()`. The fallback is opaque already, so it needs no
    // `conform` for RGB24.
    set_size(8, 8);
    pixels() = fallback_bitmap();
    return false;
  }
  DecodedPicture d = std::move(decoded).value();
  // A success clears the message, so `last_error()` speaks of the latest load only.
  last_error_.clear();
  set_size(d.bitmap.width(), d.bitmap.height());
  conform(d.bitmap);
  pixels() = std::move(d.bitmap);
  return true;
}

void Texture2D::reinitialize(int width, int height, TextureFormat format) {
  format_ = format;
  set_size(width, height);
  if (format == TextureFormat::RGB24 && width > 0 && height > 0) pixels().fill({0, 0, 0, 255});
}

// Both rectangles are checked before anything is copied, so a throw leaves the pixels as they
// were. An area of width or height 0 inside the bounds copies nothing but still counts as a
// change.
void Texture2D::read_pixels(const RenderTexture& source, RectI area, int dest_x, int dest_y) {
  const std::string where = "read_pixels of " + std::to_string(area.width) + " × " + std::to_string(area.height) +
                            " at (" + std::to_string(area.x) + ", " + std::to_string(area.y) + ")";
  // Compared as differences: a sum of two large ints would overflow.
  if (area.width < 0 || area.height < 0 || area.x < 0 || area.y < 0 || area.width > source.width() - area.x ||
      area.height > source.height() - area.y)
    throw RenderError(where + ": the rectangle is not inside the " + std::to_string(source.width()) + " × " +
                      std::to_string(source.height()) + " render texture");
  if (dest_x < 0 || dest_y < 0 || area.width > width() - dest_x || area.height > height() - dest_y)
    throw RenderError(where + ": it does not fit into the " + std::to_string(width()) + " × " +
                      std::to_string(height()) + " texture at (" + std::to_string(dest_x) + ", " +
                      std::to_string(dest_y) + ")");
  const Bitmap& src = source.pixels();
  Bitmap& dst = pixels();
  for (int y = 0; y < area.height; ++y) {
    const Rgba8* from = src.row(area.y + y) + area.x;
    Rgba8* to = dst.row(dest_y + y) + dest_x;
    std::memcpy(to, from, static_cast<std::size_t>(area.width) * sizeof(Rgba8));
    if (format_ == TextureFormat::RGB24)
      for (int x = 0; x < area.width; ++x) to[x].a = 255;
  }
}

void Texture2D::read_pixels(RectI area, int dest_x, int dest_y) {
  auto active = RenderTexture::active();
  if (!active) throw RenderError("read_pixels: no render texture is active (set one with RenderTexture::set_active)");
  read_pixels(*active, area, dest_x, dest_y);
}

Rgba8 Texture2D::get_pixel(int x, int y) const {
  const Bitmap& b = pixels();
  // A position outside reads the nearest edge pixel: (-3, 0) reads (0, 0). The inner max keeps the
  // clamp bounds in order when the size is 0.
  x = std::clamp(x, 0, std::max(0, width() - 1));
  y = std::clamp(y, 0, std::max(0, height() - 1));
  return b.empty() ? Rgba8{} : b.at(x, y);
}

void Texture2D::set_pixel(int x, int y, Rgba8 colour) {
  // Unlike in `get_pixel`, a position outside is ignored, not clamped.
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  if (format_ == TextureFormat::RGB24) colour.a = 255;
  pixels().at(x, y) = colour;
}

std::vector<Rgba8> Texture2D::get_pixels32() const {
  const auto px = pixels().pixels();
  return {px.begin(), px.end()};
}

void Texture2D::set_pixels32(std::span<const Rgba8> in) {
  // Widened before multiplying, since the product of two ints could overflow.
  const std::size_t n = static_cast<std::size_t>(width()) * static_cast<std::size_t>(height());
  if (in.size() != n)
    throw RenderError("set_pixels32: got " + std::to_string(in.size()) + " pixels for a " + std::to_string(width()) +
                      " × " + std::to_string(height()) + " texture (" + std::to_string(n) + " needed)");
  Bitmap& b = pixels();
  std::copy(in.begin(), in.end(), b.pixels().begin());
  conform(b);
}

std::vector<std::uint8_t> Texture2D::raw_data() const {
  const auto px = pixels().pixels();
  std::vector<std::uint8_t> out;
  // The enum's values double as bytes per pixel, so 10 × 10 pixels of RGB24 reserve 300 bytes.
  // What is written depends on the branches below, not on this number.
  const int bpp = static_cast<int>(format_);
  out.reserve(px.size() * static_cast<std::size_t>(bpp));
  for (const Rgba8& p : px) {
    if (format_ == TextureFormat::Alpha8) {
      out.push_back(p.a);
    } else {
      out.push_back(p.r);
      out.push_back(p.g);
      out.push_back(p.b);
      if (format_ == TextureFormat::RGBA32) out.push_back(p.a);
    }
  }
  return out;
}

}  // namespace gr
