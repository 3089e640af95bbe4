// glyphreel-bundle OUTPUT NAME=FILE...
// Packs files into an asset bundle: each NAME=FILE argument adds FILE under the entry NAME. The
// build packs the font bundle with it from the installed font packages.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bundle/AssetBundleWriter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: glyphreel-bundle OUTPUT NAME=FILE...\n");
    return 2;
  }
  std::vector<gr::BundleEntry> entries;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == arg.size()) {
      std::fprintf(stderr, "glyphreel-bundle: '%s' is not NAME=FILE\n", arg.c_str());
      return 2;
    }
    auto bytes = gr::read_bundle_source(arg.substr(eq + 1));
    if (!bytes) {
      std::fprintf(stderr, "glyphreel-bundle: %s (is the font package installed? scripts/setup installs it)\n",
                   bytes.error().c_str());
      return 1;
    }
    entries.push_back({arg.substr(0, eq), std::move(bytes).value()});
  }
  if (auto written = gr::write_asset_bundle(argv[1], entries); !written) {
    std::fprintf(stderr, "glyphreel-bundle: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
