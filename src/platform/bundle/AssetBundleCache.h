#pragma once
// The engine's cache-or-download loader for asset bundles, installed as a service.
//
// `load(address, version)` fetches the bundle's archive in the background and opens it; the
// returned request is done in a later frame (its result is handed over on the main thread). The
// archive's bytes are kept in the cache under the address and the version: a later load of the
// same address and version is taken from the cache without touching the source, even when the
// source has changed meanwhile; another version fetches again. The cache lasts as long as the
// engine.
//
// Delivery: with `Delivery::NextFrame` (headless runs on the fixed-step clock, tests) the first
// look at `done()` waits for the background fetch to end, so a load is always done in the frame
// after it started and a headless run comes out the same every time, however fast the frames
// go. With `Delivery::WhenReady` (the window, real time) frames never wait and the result arrives
// in whichever frame the fetch ends.
//
// Addresses: a local path or a "file://" URL. On the desktop there is nothing to download from a
// server, so any other scheme fails with a message that says so. Main thread only, except for the
// background fetch.
#include <cstdint>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/bundle/AssetBundle.h"
#include "platform/engine/WorkerThread.h"

namespace gr {

class Engine;
class AssetBundleCache;

// One load: `done()` turns true on the main thread when `result()` is there.
class BundleLoad {
 public:
  bool done();
  // The bundle, or a failure naming the address and what went wrong. Valid once done.
  const Result<AssetBundlePtr>& result() const { return result_; }
  // Whether the result came from the cache.
  bool from_cache() const { return from_cache_; }

 private:
  friend class AssetBundleCache;
  using Bytes = AssetBundle::Bytes;
  // What the background fetch hands over.
  struct Fetch {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<Result<std::shared_ptr<const Bytes>>> bytes;
  };
  std::shared_ptr<Fetch> fetch_;
  AssetBundleCache* cache_ = nullptr;
  std::weak_ptr<bool> cache_alive_;
  std::string address_;
  std::uint32_t version_ = 0;
  std::uint64_t worker_ = 0;
  bool wait_ = false;
  bool done_ = false;
  bool from_cache_ = false;
  Result<AssetBundlePtr> result_ = Result<AssetBundlePtr>::failure("the load has not finished");
};

class AssetBundleCache {
 public:
  enum class Delivery { NextFrame, WhenReady };

  explicit AssetBundleCache(Engine& engine, Delivery delivery = Delivery::NextFrame);
  ~AssetBundleCache();
  AssetBundleCache(const AssetBundleCache&) = delete;
  AssetBundleCache& operator=(const AssetBundleCache&) = delete;

  // Starts a load (see the class comment). A cached bundle is opened at once: the request is done
  // when this returns.
  std::shared_ptr<BundleLoad> load(const std::string& address, std::uint32_t version);
  // The same, on the calling thread (scene files naming a bundle's asset).
  Result<AssetBundlePtr> load_now(const std::string& address, std::uint32_t version);

  bool is_cached(const std::string& address, std::uint32_t version) const;
  // Number of background fetches still running.
  std::size_t pending() const;

  // The local file an address names; a failure for addresses that are not local.
  static Result<std::string> local_file(const std::string& address);

 private:
  friend class BundleLoad;
  using Key = std::pair<std::string, std::uint32_t>;
  using Bytes = AssetBundle::Bytes;
  static Result<std::shared_ptr<const Bytes>> fetch(const std::string& address);
  // Opens the fetched archive into the request and keeps it in the cache (once per request).
  void complete(BundleLoad& request);

  Engine& engine_;
  Delivery delivery_;
  std::map<Key, std::shared_ptr<const Bytes>> cache_;
  std::map<std::uint64_t, std::unique_ptr<WorkerThread>> workers_;
  std::uint64_t next_worker_ = 1;
  // Tells a fetch that finishes after the cache is gone to drop its result.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace gr
