#pragma once
// PNG and JPEG pictures to and from Bitmaps (libpng's simplified API, libjpeg-turbo).
//
// Decoding picks the format by the file's signature, reads the size from the header first and
// refuses a picture over TextureLimits (16384 pixels a side, 100 million pixels) BEFORE it
// allocates anything for the pixels. A truncated or corrupt file is an error (libjpeg-turbo's
// warnings, such as a premature end of data, count as errors too), never a half-filled picture.
// Messages name the input (`what`: usually the file name) and say what is wrong.
//
// Encoding writes 8-bit RGBA PNGs; `write_png` publishes the file (publish_file, Replace): a
// reader never sees half a file, a symbolic link is followed to the file it names, and a target
// that is not a regular file (a folder, a device) is refused.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/render/Bitmap.h"

namespace gr {

struct DecodedPicture {
  Bitmap bitmap;
  std::string format;  // "PNG" or "JPEG"
};

class ImageCodec {
 public:
  static Result<DecodedPicture> decode(std::span<const std::uint8_t> bytes, std::string_view what = "the picture");
  // Reads and decodes a file; a missing or unreadable file is an error like any other.
  static Result<DecodedPicture> decode_file(const std::filesystem::path& file);

  // Fails for an empty picture, or when libpng cannot be loaded or fails.
  static Result<std::vector<std::uint8_t>> encode_png(const Bitmap& bitmap);
  // As encode_png, and fails naming the file when it cannot be written.
  static Result<void> write_png(const Bitmap& bitmap, const std::filesystem::path& file);
};

}  // namespace gr
