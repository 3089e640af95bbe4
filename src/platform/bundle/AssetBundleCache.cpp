/*
 * Loads asset bundles on worker threads and keeps the archives' bytes by address and version. A
 * worker runs `fetch`, stores the outcome in the request's `Fetch` under its mutex and posts a
 * task to the engine; `complete` then joins the worker, opens the archive and fills the request.
 * With `NextFrame` delivery `BundleLoad::done` may get there first by waiting for the bytes, and
 * the posted task then finds the request done. `load_now` does the same work without a worker.
 */
#include "platform/bundle/AssetBundleCache.h"

#include "platform/bundle/AssetBundleWriter.h"
#include "platform/engine/Engine.h"

namespace gr {

AssetBundleCache::AssetBundleCache(Engine& engine, Delivery delivery) : engine_(engine), delivery_(delivery) {}

bool BundleLoad::done() {
  if (done_ || !wait_ || !fetch_) return done_;
  {
    std::unique_lock lock(fetch_->mutex);
    // The predicate also covers a fetch that ended before this call: the bytes are there and the
    // wait returns at once.
    fetch_->ready.wait(lock, [&] { return fetch_->bytes.has_value(); });
  }
  // `cache_` is a plain pointer, so it is followed only while the flag says the cache still
  // exists.
  if (auto alive = cache_alive_.lock(); alive && *alive) cache_->complete(*this);
  return done_;
}

// The flag drops before the joins, so tasks posted by the fetches leave the destroyed cache alone.
AssetBundleCache::~AssetBundleCache() {
  *alive_ = false;
  workers_.clear();  // joins every fetch still running
}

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

Result<std::shared_ptr<const AssetBundle::Bytes>> AssetBundleCache::fetch(const std::string& address) {
  using R = Result<std::shared_ptr<const Bytes>>;
  Result<std::string> file = local_file(address);
  if (!file) return R::failure(file.error());
  Result<Bytes> bytes = read_bundle_source(file.value());
  if (!bytes) return R::failure("cannot load the asset bundle " + address + ": " + bytes.error());
  return std::make_shared<const Bytes>(std::move(bytes).value());
}

std::shared_ptr<BundleLoad> AssetBundleCache::load(const std::string& address, std::uint32_t version) {
  auto request = std::make_shared<BundleLoad>();
  const Key key{address, version};
  if (const auto hit = cache_.find(key); hit != cache_.end()) {
    // Opened afresh for each hit, so callers get bundles of their own over the same bytes and one
    // caller's `unload` does not affect another's.
    request->result_ = AssetBundle::open(hit->second, address);
    request->from_cache_ = true;
    request->done_ = true;
    return request;
  }
  request->fetch_ = std::make_shared<BundleLoad::Fetch>();
  request->cache_ = this;
  request->cache_alive_ = alive_;
  request->address_ = address;
  request->version_ = version;
  request->wait_ = delivery_ == Delivery::NextFrame;
  const std::uint64_t id = next_worker_++;
  request->worker_ = id;
  std::weak_ptr<bool> alive = alive_;
  std::shared_ptr<BundleLoad::Fetch> fetch_state = request->fetch_;
  Engine* engine = &engine_;
  // The captured `request` stays alive until the posted task is done with it, even if the caller
  // drops its pointer.
  workers_[id] = std::make_unique<WorkerThread>("bundle-load", ThreadPriority::Normal, [=, this] {
    auto bytes = fetch(address);
    {
      std::lock_guard lock(fetch_state->mutex);
      fetch_state->bytes.emplace(std::move(bytes));
    }
    fetch_state->ready.notify_all();
    engine->post([=, this] {
      if (auto a = alive.lock(); a && *a) complete(*request);
    });
  });
  return request;
}

void AssetBundleCache::complete(BundleLoad& request) {
  // The fetch has handed its bytes over (or posted this): its thread is ending, join it.
  workers_.erase(request.worker_);
  // A second call has to stop here, as the first one moved the bytes out.
  if (request.done_) return;
  // Read without the mutex: the worker that wrote them has been joined above.
  Result<std::shared_ptr<const Bytes>> bytes = std::move(*request.fetch_->bytes);
  if (!bytes) {
    request.result_ = Result<AssetBundlePtr>::failure(bytes.error());
  } else {
    request.result_ = AssetBundle::open(bytes.value(), request.address_);
    // Only an archive that opens is worth keeping.
    if (request.result_) cache_.try_emplace(Key{request.address_, request.version_}, bytes.value());
  }
  request.done_ = true;
}

// Failures are not kept, so an address that could not be read or opened is tried anew on the next
// call.
Result<AssetBundlePtr> AssetBundleCache::load_now(const std::string& address, std::uint32_t version) {
  const Key key{address, version};
  if (const auto hit = cache_.find(key); hit != cache_.end()) return AssetBundle::open(hit->second, address);
  Result<std::shared_ptr<const Bytes>> bytes = fetch(address);
  if (!bytes) return Result<AssetBundlePtr>::failure(bytes.error());
  Result<AssetBundlePtr> bundle = AssetBundle::open(bytes.value(), address);
  if (bundle) cache_.try_emplace(key, bytes.value());
  return bundle;
}

bool AssetBundleCache::is_cached(const std::string& address, std::uint32_t version) const {
  return cache_.count(Key{address, version}) != 0;
}

// A fetch counts until `complete` has joined it, so one that has ended but is not yet handed over
// is included.
std::size_t AssetBundleCache::pending() const { return workers_.size(); }

}  // namespace gr
