/*
 * Decodes PNG and JPEG bytes into bottom-up RGBA bitmaps and encodes bitmaps as PNG. decode()
 * chooses the decoder from the leading bytes, and each decoder loads its library, reads the
 * header, checks the size, and only then allocates and fills the pixels. write_png() encodes in
 * memory first, then writes a temporary and publishes it. Failures come back as Result errors, and
 * a partly filled bitmap is dropped with the failing call.
 */
#include "platform/render/ImageCodec.h"

#include "platform/engine/PublishFile.h"

#include <png.h>
#include <turbojpeg.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/engine/InputFile.h"
#include "platform/render/ImageLibraries.h"

namespace gr {
namespace {

bool is_png(std::span<const std::uint8_t> b) {
  static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length test comes first, so short input is not read past its end.
  return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}
bool is_jpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

Error fail(std::string_view what, std::string message) { return Error{std::string(what) + ": " + message}; }

Result<DecodedPicture> decode_png(std::span<const std::uint8_t> bytes, std::string_view what) {
  // Loading comes before the guard below exists, so a failed load returns without calling
  // png_image_free, which is itself a libpng function.
  if (auto loaded = image_libraries::load_png(); !loaded) return fail(what, loaded.error());
  png_image image;
  // libpng's simplified API needs the structure zeroed, with the version set, before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // png_image_free is safe on a freed image, so every way out frees it.
  struct Free {
    png_image* i;
    ~Free() { png_image_free(i); }
  } guard{&image};
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return fail(what, std::string("the PNG header is corrupt (libpng: ") + image.message + ")");
  // The header has been read but no pixels allocated. Passing this check also keeps the casts to
  // int below within range.
  if (const std::string why = TextureLimits::check(image.width, image.height); !why.empty())
    return fail(what, "the PNG picture is too large: " + why);
  // Reading the header set the format to the file's own; this asks for 8-bit RGBA instead. It must
  // come before the row stride is computed, because that depends on the format.
  image.format = PNG_FORMAT_RGBA;
  DecodedPicture out;
  out.format = "PNG";
  out.bitmap.reset(static_cast<int>(image.width), static_cast<int>(image.height));
  // A negative row stride makes libpng store the rows bottom-up, the order of Bitmap.
  const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  // The pointer stays at the start of the buffer despite the negative stride. For a 3 x 2 picture
  // the stride is -12: the top row lands at byte 12 and the bottom row at byte 0.
  if (!png_image_finish_read(&image, nullptr, out.bitmap.bytes().data(), stride, nullptr))
    return fail(what, std::string("the PNG data is truncated or corrupt (libpng: ") + image.message + ")");
  return out;
}

// The TurboJPEG handle is a plain void pointer, so unique_ptr needs this to release it on every
// return.
struct TjDeleter {
  void operator()(void* h) const {
    if (h) tjDestroy(h);
  }
};

Result<DecodedPicture> decode_jpeg(std::span<const std::uint8_t> bytes, std::string_view what) {
  if (auto loaded = image_libraries::load_jpeg(); !loaded) return fail(what, loaded.error());
  std::unique_ptr<void, TjDeleter> handle(tjInitDecompress());
  // There is no handle to ask for the reason, so null requests the library's global message.
  if (!handle) return fail(what, std::string("cannot start the JPEG decoder: ") + tjGetErrorStr2(nullptr));
  // unsigned long has 32 bits on some platforms, where the casts below would cut off a larger
  // size.
  if (bytes.size() > static_cast<std::size_t>(ULONG_MAX)) return fail(what, "the file is too large");
  // The header call fills in subsampling and colourspace as well, but decoding does not use them.
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                          &subsampling, &colourspace) != 0)
    return fail(what, std::string("the JPEG header is corrupt (libjpeg-turbo: ") + tjGetErrorStr2(handle.get()) + ")");
  if (width <= 0 || height <= 0)
    return fail(what, "the JPEG header gives no picture size (" + std::to_string(width) + " x " +
                                  std::to_string(height) + "): the file is truncated or damaged");
  if (const std::string why = TextureLimits::check(width, height); !why.empty())
    return fail(what, "the JPEG picture is too large: " + why);
  DecodedPicture out;
  out.format = "JPEG";
  out.bitmap.reset(width, height);
  // BOTTOMUP gives the row order of Bitmap, as the negative stride does for PNG. STOPONWARNING
  // turns a warning into a failure, and LIMITSCANS refuses progressive pictures with an excessive
  // number of scans.
  const int flags = TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  // The 0 after the width is the pitch and means tightly packed rows, here width * 4 bytes.
  if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), out.bitmap.bytes().data(),
                    width, 0, height, TJPF_RGBA, flags) != 0)
    return fail(what, std::string("the JPEG data is truncated or corrupt (libjpeg-turbo: ") +
                          tjGetErrorStr2(handle.get()) + ")");
  return out;
}

}  // namespace

// The content decides, not the file name: a JPEG named .png still decodes. Empty input is caught
// first to get its own message.
Result<DecodedPicture> ImageCodec::decode(std::span<const std::uint8_t> bytes, std::string_view what) {
  if (bytes.empty()) return fail(what, "no picture data (0 bytes)");
  if (is_png(bytes)) return decode_png(bytes, what);
  if (is_jpeg(bytes)) return decode_jpeg(bytes, what);
  return fail(what, "not a PNG or JPEG picture (unknown signature)");
}

Result<DecodedPicture> ImageCodec::decode_file(const std::filesystem::path& file) {
  // The span below points into this string, which lives until decode returns; the result holds its
  // own pixels.
  const std::string bytes = GR_TRY(read_input_file(file, "picture file"));
  return decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), file.string());
}

Result<std::vector<std::uint8_t>> ImageCodec::encode_png(const Bitmap& bitmap) {
  if (bitmap.empty()) return Error{"cannot encode an empty picture as PNG"};
  if (auto loaded = image_libraries::load_png(); !loaded)
    return Error{"cannot encode the picture as PNG: " + loaded.error()};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width());
  image.height = static_cast<png_uint_32>(bitmap.height());
  image.format = PNG_FORMAT_RGBA;
  // Bitmap rows run bottom-up, so the negative stride makes libpng write the top row first, as PNG
  // expects.
  const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed, which the second call then gets as its
  // buffer.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bitmap.bytes().data(), stride, nullptr))
    return Error{std::string("cannot encode the picture as PNG (libpng: ") + image.message + ")"};
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.bytes().data(), stride, nullptr))
    return Error{std::string("cannot encode the picture as PNG (libpng: ") + image.message + ")"};
  // The second call sets size to the bytes really written, so the vector is cut to that length.
  out.resize(size);
  return out;
}

Result<void> ImageCodec::write_png(const Bitmap& bitmap, const std::filesystem::path& file) {
  // Encoding comes before anything is created on disk, so a picture that cannot be encoded leaves
  // an existing file as it was.
  const std::vector<std::uint8_t> data = GR_TRY(encode_png(bitmap));
  auto temp = PublishTemporary::beside(file);
  if (!temp) return Error{"cannot write the PNG file: " + temp.error()};
  // All the data must be in the temporary before it is published; a failed write returns while the
  // target is still untouched.
  if (auto written = temp.value().write_all(data); !written)
    return Error{"cannot write the PNG file " + file.string() + ": " + written.error() + " (is the disk full?)"};
  // A PNG named by the user replaces an older file there, as any program saving a picture would.
  if (auto published = publish_file(temp.value(), file, PublishMode::Replace); !published)
    return Error{"cannot write the PNG file: " + published.error()};
  return Result<void>::success();
}

}  // namespace gr
