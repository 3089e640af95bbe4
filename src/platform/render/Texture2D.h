#pragma once
// A readable 2D texture: pictures decoded from PNG or JPEG, thumbnails, read-back targets.
//
// Formats: RGBA32 keeps alpha; RGB24 stores every pixel opaque (alpha 255) and its raw data has
// three bytes a pixel. Pixels are always RGBA8 in memory (Texture.h).
//
// Read-back order: `read_pixels` copies a render texture's rectangle into this texture, and
// `get_pixels32` / `raw_data` return the pixels ROWS FROM THE BOTTOM UP, left to right (row 0 is
// the bottom of the picture) — the order the GIF frame recorder hands to the encoder.
//
// Decoding failures: `load_image` never leaves an undefined texture. When the bytes cannot be
// decoded it returns false, keeps the message in `last_error()`, logs a warning, and the texture
// becomes the 8 × 8 fallback picture (opaque magenta and black checks of 4 × 4 pixels), so callers
// that ignore the result still draw something recognisable.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/render/Texture.h"

namespace gr {

class RenderTexture;

enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4 };

class Texture2D : public Texture {
 public:
  // Throws RenderError for a negative size or one over TextureLimits.
  static std::shared_ptr<Texture2D> create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                                           bool mipmaps = false);
  // Decodes a PNG or JPEG file; fails with the decoder's message.
  static Result<std::shared_ptr<Texture2D>> load_file(const std::filesystem::path& file);
  // An RGBA32 texture of a decoded picture's size holding its pixels (moved in, not copied).
  static std::shared_ptr<Texture2D> from_bitmap(Bitmap bitmap);

  Texture2D(int width, int height, TextureFormat format, bool mipmaps);
  std::string_view asset_kind() const override { return "texture"; }

  TextureFormat format() const { return format_; }
  bool mipmaps() const { return mipmaps_; }

  // Decodes PNG or JPEG bytes; the texture takes the picture's size. See the header comment for
  // what happens on failure.
  bool load_image(std::span<const std::uint8_t> bytes, std::string_view what = "the picture");
  const std::string& last_error() const { return last_error_; }

  // New size and format; the pixels become transparent black (opaque black for RGB24).
  void reinitialize(int width, int height, TextureFormat format);

  // Copies `area` of `source` (pixel rectangle, y from the bottom) to (dest_x, dest_y) here.
  // Throws RenderError when `area` does not lie inside the source or does not fit here.
  void read_pixels(const RenderTexture& source, RectI area, int dest_x, int dest_y);
  // The same from the active render texture (RenderTexture::active); throws when none is active.
  void read_pixels(RectI area, int dest_x, int dest_y);
  // Uploads are immediate in software; kept so callers can state the moment as they would on a GPU.
  void apply() { mark_changed(); }

  Rgba8 get_pixel(int x, int y) const;
  void set_pixel(int x, int y, Rgba8 colour);
  // Rows from the bottom up, left to right.
  std::vector<Rgba8> get_pixels32() const;
  void set_pixels32(std::span<const Rgba8> pixels);
  // Bytes in the texture's format (4, 3 or 1 a pixel), rows from the bottom up.
  std::vector<std::uint8_t> raw_data() const;

  // The fallback picture's pixels (8 × 8).
  static Bitmap fallback_bitmap();

  bool known_opaque() const override { return format_ == TextureFormat::RGB24 || Texture::known_opaque(); }

 private:
  void conform(Bitmap& b) const;  // forces alpha 255 for RGB24
  TextureFormat format_;
  bool mipmaps_;
  std::string last_error_;
};

using Texture2DPtr = std::shared_ptr<Texture2D>;

}  // namespace gr
