#pragma once
// An asset bundle: a zip archive of named assets, held in memory while it is loaded. An asset's
// name is its entry's file name without the folder and the extension ("fonts (2).ttf" holds the
// asset "fonts (2)"); the extension says what it is (.ttf, .otf, .ttc: a font). Other entries
// (licence texts, for instance) are carried along and never loaded as assets.
//
// Fonts taken from a bundle own a copy of their bytes, so they outlive `unload()` and the bundle.
// After `unload()` no further asset can be taken. A damaged archive (an entry whose CRC-32 does not
// match its bytes included) or a font that FreeType cannot read is an error naming the bundle and
// the entry. Main thread only once handed over (it may be opened on another thread and passed on).
//
// Bounds: an archive over `BundleLimits::archive_bytes` is refused before it is opened, and an
// entry that unpacks to more than `BundleLimits::entry_bytes` is refused before its bytes are held
// (a few megabytes of zip can unpack to gigabytes); whatever its header claims, no more than the
// bound is ever unpacked.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/fonts/Font.h"

typedef struct zip zip_t;

namespace gr {

// The most an asset bundle's archive may hold (it is kept in memory while loaded) ...
inline constexpr std::uint64_t kMaxBundleBytes = 128ull << 20;
// ... and the most one of its entries may unpack to (the largest font families are some 20 MB).
inline constexpr std::uint64_t kMaxBundleEntryBytes = 64ull << 20;

struct BundleLimits {
  std::uint64_t archive_bytes = kMaxBundleBytes;
  std::uint64_t entry_bytes = kMaxBundleEntryBytes;
};

class AssetBundle {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Opens the archive held in `bytes`; `address` names it in messages. The bytes are shared, so
  // a cache may keep them and open the bundle again later.
  static Result<std::shared_ptr<AssetBundle>> open(std::shared_ptr<const Bytes> bytes, std::string address,
                                                   BundleLimits limits = {});
  ~AssetBundle();
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  const std::string& address() const { return address_; }
  bool loaded() const { return zip_ != nullptr; }
  // Names of the assets in the bundle, sorted.
  std::vector<std::string> asset_names() const;
  bool contains(std::string_view asset) const;

  // The font asset `asset`: a failure names the bundle and the asset when it is missing, not a
  // font, unreadable, or when the bundle is unloaded.
  Result<FontPtr> load_font(std::string_view asset);

  // Lets the archive go; assets taken from it stay valid.
  void unload();

 private:
  AssetBundle() = default;
  Result<Bytes> read_entry(std::int64_t index, std::string_view asset);

  std::string address_;
  BundleLimits limits_;
  std::shared_ptr<const Bytes> bytes_;
  zip_t* zip_ = nullptr;
  struct Entry {
    std::int64_t index = 0;
    std::string extension;  // lower case, without the dot
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

using AssetBundlePtr = std::shared_ptr<AssetBundle>;

}  // namespace gr
