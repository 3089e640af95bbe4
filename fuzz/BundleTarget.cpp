// Font bundles (zip archives, libzip, fonts read by FreeType): a damaged archive, an entry whose
// CRC-32 does not match, an entry over its bound or a font FreeType cannot read is an error naming
// the bundle. The bounds are the shipped ones scaled down, so that an input reaches them quickly;
// the code that keeps them is the same.
#include <cstdint>
#include <memory>

#include "FuzzInput.h"
#include "platform/bundle/AssetBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gr::fuzz::quiet_log();
  constexpr std::string_view kName = "fuzzed-bundle";
  auto bytes = std::make_shared<const gr::AssetBundle::Bytes>(data, data + size);
  gr::BundleLimits limits;
  limits.archive_bytes = 1u << 20;
  limits.entry_bytes = 4u << 20;
  auto opened = gr::AssetBundle::open(bytes, std::string(kName), limits);
  if (!opened) {
    gr::fuzz::expect_names(opened.error(), kName);
    return 0;
  }
  const gr::AssetBundlePtr bundle = opened.value();
  int fonts = 0;
  for (const std::string& asset : bundle->asset_names()) {
    if (!bundle->contains(asset)) gr::fuzz::finding("a listed asset the bundle does not contain");
    auto font = bundle->load_font(asset);
    if (!font) {
      gr::fuzz::expect_names(font.error(), kName);
      continue;
    }
    // A font taken from the bundle draws (FreeType reading the fuzzed outlines).
    if (++fonts <= 2) font.value()->request_characters("Glyphreel \xC3\xA9\xE0\xA4\x95", 24, gr::FontStyle::Normal);
  }
  bundle->unload();
  return 0;
}
