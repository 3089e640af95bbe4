/*
 * Turns an address into an opened bundle. The cache keeps archive bytes, not opened bundles, so
 * each hit calls AssetBundle::open again on the same shared bytes. Both load paths store through
 * open_and_keep. The map has no lock: fetch, the part that may run on a background thread, is
 * static and gets its inputs as arguments, so it never reaches the map.
 */
#include "platform/bundle/AssetBundleCache.h"

#include <exception>

#include "platform/bundle/AssetBundleWriter.h"
#include "platform/engine/BackgroundJob.h"

namespace gr {

AssetBundleCache::AssetBundleCache(Delivery delivery, BundleLimits limits) : delivery_(delivery), limits_(limits) {}

Result<std::string> AssetBundleCache::local_file(const std::string& address) {
  constexpr std::string_view kFileScheme = "file://";
  if (address.empty()) return Result<std::string>::failure("cannot load an asset bundle from an empty address");
  if (address.rfind(kFileScheme, 0) == 0) return address.substr(kFileScheme.size());
  const auto colon = address.find("://");
  if (colon != std::string::npos)
    return Result<std::string>::failure("cannot load the asset bundle " + address +
                                             ": only local files and file:// addresses can be loaded here");
  return address;
}

Result<std::shared_ptr<const AssetBundle::Bytes>> AssetBundleCache::fetch(const std::string& address,
                                                                          std::uint64_t max_bytes) {
  using R = Result<std::shared_ptr<const Bytes>>;
  Result<std::string> file = local_file(address);
  if (!file) return R::failure(file.error());
  Result<Bytes> bytes = read_bundle_source(file.value(), max_bytes);
  if (!bytes) return R::failure("cannot load the asset bundle " + address + ": " + bytes.error());
  return std::make_shared<const Bytes>(std::move(bytes).value());
}

// A failed read or open stores nothing, so the next load of that key reads the source again. If
// two loads of one key overlap, try_emplace keeps the first bytes stored, while the second caller
// still gets a bundle opened from its own.
Result<AssetBundlePtr> AssetBundleCache::open_and_keep(const Key& key,
                                                       const Result<std::shared_ptr<const Bytes>>& bytes) {
  if (!bytes) return bytes.take_error();
  Result<AssetBundlePtr> bundle = AssetBundle::open(bytes.value(), key.first, limits_);
  // Only an archive that opens is worth keeping.
  if (bundle) cache_.try_emplace(key, bytes.value());
  return bundle;
}

Routine AssetBundleCache::load(std::string address, std::uint32_t version, Result<AssetBundlePtr>& into) {
  if (delivery_ == Delivery::NextFrame || is_cached(address, version)) {
    co_await next_frame();
    into = load_now(address, version);
    co_return;
  }
  // The job holds copies of the address and the bound, because `this` must not be used on the
  // background thread.
  auto read = [address, max_bytes = limits_.archive_bytes] { return fetch(address, max_bytes); };
  // Declared outside the try so the result outlives it; the await or the handler replaces this
  // placeholder.
  Result<std::shared_ptr<const Bytes>> bytes = Error{"the read was not finished"};
  try {
    bytes = co_await background("bundle-load", read);
  } catch (const std::exception& e) {
    // The caller is told, as for any other failure: a load never ends its routine.
    bytes = Error{"cannot load the asset bundle " + address + ": " + e.what()};
  }
  // Back on the main thread here, so the map may be changed.
  into = open_and_keep(Key{address, version}, bytes);
}

Result<AssetBundlePtr> AssetBundleCache::load_now(const std::string& address, std::uint32_t version) {
  const Key key{address, version};
  if (const auto hit = cache_.find(key); hit != cache_.end()) return AssetBundle::open(hit->second, address, limits_);
  return open_and_keep(key, fetch(address, limits_.archive_bytes));
}

bool AssetBundleCache::is_cached(const std::string& address, std::uint32_t version) const {
  return cache_.count(Key{address, version}) != 0;
}

}  // namespace gr
