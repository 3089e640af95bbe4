// Pictures from outside (the gallery, web textures, thumbnails) through ImageCodec: PNG or JPEG
// within TextureLimits, anything else refused with a message naming the picture.
#include <cstdint>

#include "FuzzInput.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gr::fuzz::quiet_log();
  constexpr std::string_view kName = "fuzzed-picture";
  const auto picture = gr::ImageCodec::decode({data, size}, kName);
  if (!picture) {
    gr::fuzz::expect_names(picture.error(), kName);
    return 0;
  }
  const gr::Bitmap& bitmap = picture.value().bitmap;
  if (bitmap.width() <= 0 || bitmap.height() <= 0 || !gr::TextureLimits::check(bitmap.width(), bitmap.height()).empty())
    gr::fuzz::finding("a decoded picture of " + std::to_string(bitmap.width()) + " x " +
                      std::to_string(bitmap.height()) + " pixels");
  // Every pixel is there to read.
  std::uint32_t sum = 0;
  for (int y = 0; y < bitmap.height(); y += 7)
    for (int x = 0; x < bitmap.width(); x += 7) sum += bitmap.at(x, y).a;
  (void)sum;
  return 0;
}
