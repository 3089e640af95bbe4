/*
 * Checks picture encoding and decoding in memory, through a texture and through files. The helpers
 * build their inputs: hand-made PNG chunks for sizes too large to allocate, a computed gradient
 * for pixels with known values, and JPEGs compressed directly with TurboJPEG. Tests then
 * round-trip these, or cut and patch the bytes, and look for the input's name and the reason in
 * the error.
 */
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <cstring>

#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Texture2D.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

// The CRC that PNG puts after each chunk, computed bit by bit; without a correct one a decoder
// could reject the header for its checksum and not its size.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= data[i];
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // PNG integers are big-endian: 20000 goes out as 00 00 4E 20.
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length counts the data alone, while the CRC covers type and data. An empty IEND therefore
// has length 0 and a CRC over its four type bytes. The type must have at least four characters.
void put_chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> chunk(type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  put32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), chunk.begin(), chunk.end());
  put32(out, crc32(chunk.data(), chunk.size()));
}

// A PNG whose valid header claims the given size, with no image data: enough for the header
// check, which must refuse a huge size before any pixel memory exists.
std::vector<std::uint8_t> png_header_claiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, width);
  put32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  put_chunk(out, "IHDR", ihdr);
  put_chunk(out, "IDAT", {});
  put_chunk(out, "IEND", {});
  return out;
}

// Red follows x and green follows y, so swapped or flipped axes show. The values wrap at 256: x =
// 6 gives 240, x = 7 gives 24.
Bitmap gradient(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.at(x, y) = {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 40), 200, 255};
  return b;
}

// Compresses at quality 95 without chroma subsampling, which keeps the loss small enough for a
// near comparison.
std::vector<std::uint8_t> jpeg_of(const Bitmap& b) {
  tjhandle h = tjInitCompress();
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // Row 0 of a Bitmap is the bottom one, but TurboJPEG takes the top row first.
  const auto top_down = b.top_down_bytes();
  EXPECT_EQ(tjCompress2(h, top_down.data(), b.width(), 0, b.height(), TJPF_RGBA, &buf, &size, TJSAMP_444, 95, 0), 0);
  // The library allocated buf, so the bytes are copied out before tjFree releases it.
  std::vector<std::uint8_t> out(buf, buf + size);
  tjFree(buf);
  tjDestroy(h);
  return out;
}

TEST(ImageCodec, PngRoundTripKeepsEveryPixelAndTheRowOrder) {
  Bitmap b = gradient(5, 3);
  // One alpha unlike the gradient's 255 makes a lost alpha channel fail the comparison.
  b.at(4, 2).a = 7;
  const auto png = ImageCodec::encode_png(b).value();
  Result<DecodedPicture> d = ImageCodec::decode(png, "round trip");
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d.value().format, "PNG");
  EXPECT_EQ(d.value().bitmap, b);
}

TEST(ImageCodec, JpegDecodesIntoAPictureOfItsOwnSize) {
  const Bitmap b = gradient(6, 4);
  Result<DecodedPicture> d = ImageCodec::decode(jpeg_of(b), "photo.jpg");
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d.value().format, "JPEG");
  ASSERT_EQ(d.value().bitmap.width(), 6);
  ASSERT_EQ(d.value().bitmap.height(), 4);
  // Row 0 is the bottom row in both (lossy: near, not equal).
  EXPECT_NEAR(d.value().bitmap.at(5, 3).r, b.at(5, 3).r, 12);
  // Green is 120 in row 3 and 0 in row 0, so a flipped picture would miss the tolerance of 12 by
  // far.
  EXPECT_NEAR(d.value().bitmap.at(0, 3).g, b.at(0, 3).g, 12);
  EXPECT_EQ(d.value().bitmap.at(2, 2).a, 255);
}

TEST(ImageCodec, RefusesHugePicturesBeforeAllocating) {
  struct Case {
    std::uint32_t w, h;
    const char* why;
  };
  // 12000 x 9000 is 108000000 pixels with both sides below 16384, so only the pixel limit can
  // refuse it.
  for (const Case& c : {Case{16385, 1, "side over the limit of 16384"}, Case{1, 20000, "side over the limit of 16384"},
                        Case{12000, 9000, "over the limit of 100000000 pixels"}}) {
    Result<DecodedPicture> d = ImageCodec::decode(png_header_claiming(c.w, c.h), "huge.png");
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.error().find("huge.png"), std::string::npos) << d.error();
    EXPECT_NE(d.error().find(c.why), std::string::npos) << d.error();
  }
  // A JPEG whose frame header claims 20000 × 20000 (the size bytes of a small one patched).
  auto jpeg = jpeg_of(gradient(8, 8));
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length(2) precision(1) height(2) width(2)
      // 0x4E20 is 20000, written high byte first to the height and then the width.
      jpeg[i + 5] = 0x4E, jpeg[i + 6] = 0x20, jpeg[i + 7] = 0x4E, jpeg[i + 8] = 0x20;
      break;
    }
  Result<DecodedPicture> d = ImageCodec::decode(jpeg, "huge.jpg");
  EXPECT_FALSE(d.ok());
  EXPECT_NE(d.error().find("20000 × 20000"), std::string::npos) << d.error();
}

TEST(ImageCodec, TruncatedOrCorruptFilesAreErrorsNamingTheInput) {
  const auto png = ImageCodec::encode_png(gradient(40, 30)).value();
  const auto jpeg = jpeg_of(gradient(40, 30));
  // Both lambdas take the vector by value, so every case starts from the intact file.
  auto cut = [](std::vector<std::uint8_t> v, std::size_t keep) {
    v.resize(keep);
    return v;
  };
  auto flipped = [](std::vector<std::uint8_t> v, std::size_t at) {
    // XOR with a nonzero value changes every byte it touches, and the size check stops it at the
    // end.
    for (std::size_t i = at; i < at + 8 && i < v.size(); ++i) v[i] ^= 0x5A;
    return v;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* expect;
  };
  // Cutting the PNG to 20 bytes leaves the signature (8), the chunk length and type (8) and the
  // width (4), but no height.
  const std::vector<Case> cases = {
      {"half.png", cut(png, png.size() / 2), "truncated or corrupt"},
      {"header-only.png", cut(png, 20), "corrupt"},
      {"bad-data.png", flipped(png, png.size() - 30), "truncated or corrupt"},
      {"half.jpg", cut(jpeg, jpeg.size() / 2), "truncated or corrupt"},
      {"bad-data.jpg", flipped(jpeg, jpeg.size() / 2), "truncated or corrupt"},
      {"text.txt", {'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG picture"},
      {"empty.png", {}, "no picture data"},
      {"start-only.jpg", cut(jpeg, 3), "the JPEG header gives no picture size (0 x 0): the file is truncated"},
      {"header-cut.jpg", cut(jpeg, 40), "truncated"},
  };
  for (const Case& c : cases) {
    Result<DecodedPicture> d = ImageCodec::decode(c.bytes, c.name);
    EXPECT_FALSE(d.ok()) << c.name;
    // rfind from position 0 can match only at the start, so the message must begin with the
    // input's name.
    EXPECT_EQ(d.error().rfind(c.name, 0), 0u) << d.error();
    EXPECT_NE(d.error().find(c.expect), std::string::npos) << c.name << ": " << d.error();
  }
}

TEST(ImageCodec, LoadImageFailureLeavesTheDefinedFallbackPicture) {
  LogCapture log;
  auto t = Texture2D::create(1, 1);
  t->name = "gallery";
  // Three bytes that match neither the PNG nor the JPEG signature.
  const std::vector<std::uint8_t> junk = {1, 2, 3};
  EXPECT_FALSE(t->load_image(junk, "picked.jpg"));
  EXPECT_NE(t->last_error().find("picked.jpg"), std::string::npos);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "texture 'gallery'"));
  ASSERT_EQ(t->width(), 8);
  ASSERT_EQ(t->height(), 8);
  EXPECT_EQ(t->pixels(), Texture2D::fallback_bitmap());
  EXPECT_EQ(t->get_pixel(0, 0), (Rgba8{255, 0, 255, 255}));
  EXPECT_EQ(t->get_pixel(4, 0), (Rgba8{0, 0, 0, 255}));
  // A good picture afterwards takes its own size.
  EXPECT_TRUE(t->load_image(ImageCodec::encode_png(gradient(3, 2)).value()));
  EXPECT_EQ(t->width(), 3);
  EXPECT_TRUE(t->last_error().empty());
}

TEST(ImageCodec, WritePngReplacesTheFileWhole) {
  testing::TempFolder dir;
  const auto file = dir / "shot.png";
  EXPECT_TRUE(ImageCodec::write_png(gradient(4, 4), file).ok());
  EXPECT_TRUE(ImageCodec::write_png(gradient(2, 2), file).ok());
  Result<DecodedPicture> d = ImageCodec::decode_file(file);
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d.value().bitmap, gradient(2, 2));
  // Exactly one entry may remain after two writes, so a leftover temporary file would fail here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  EXPECT_NE(ImageCodec::write_png(gradient(2, 2), dir / "no-such-folder" / "x.png").error().find("cannot write the PNG file"), std::string::npos);
  Result<DecodedPicture> missing = ImageCodec::decode_file(dir / "missing.png");
  EXPECT_NE(missing.error().find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace gr
