#pragma once
// The engine's cache-or-download loader for asset bundles, installed as a service.
//
//   Result<AssetBundlePtr> bundle = Result<AssetBundlePtr>::failure("not loaded");
//   co_await cache.load(address, version, bundle);   // in a routine; `bundle` holds the outcome
//
// `load` reads the bundle's archive and opens it; the routine goes on in a later frame. The
// archive's bytes are kept in the cache under the address and the version: a later load of the
// same address and version is taken from the cache without touching the source, even when the
// source has changed meanwhile; another version reads again. The cache lasts as long as the
// engine.
//
// Delivery: with `Delivery::NextFrame` (headless runs on the fixed-step clock, tests) the archive
// is read on the main thread in the next frame's routine phase, so a load always ends in the frame
// after it started and a headless run comes out the same every time, however fast the frames go.
// With `Delivery::WhenReady` (the window, real time) a background job reads it (BackgroundJob.h:
// the job owns only the address and the bound) and the routine goes on in whichever frame the
// read ends; frames never wait. A cached bundle is opened in the next frame either way.
//
// Addresses: a local path or a "file://" URL naming a regular file of at most
// `BundleLimits::archive_bytes`. On the desktop there is nothing to download from a server, so any
// other scheme fails with a message that says so; a folder, a pipe or a device is refused by name
// before anything is read. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/bundle/AssetBundle.h"
#include "platform/engine/Routine.h"

namespace gr {

class AssetBundleCache {
 public:
  enum class Delivery { NextFrame, WhenReady };

  explicit AssetBundleCache(Delivery delivery = Delivery::NextFrame, BundleLimits limits = {});
  AssetBundleCache(const AssetBundleCache&) = delete;
  AssetBundleCache& operator=(const AssetBundleCache&) = delete;

  // A load (see the class comment), awaited by a routine: `into` gets the bundle, or a failure
  // naming the address and what went wrong; never anything thrown. `into` must outlive the load
  // (a local of the awaiting routine does).
  Routine load(std::string address, std::uint32_t version, Result<AssetBundlePtr>& into);
  // The same, on the calling thread and at once (scene files naming a bundle's asset).
  Result<AssetBundlePtr> load_now(const std::string& address, std::uint32_t version);

  bool is_cached(const std::string& address, std::uint32_t version) const;

  // The local file an address names; a failure for addresses that are not local.
  static Result<std::string> local_file(const std::string& address);

 private:
  using Key = std::pair<std::string, std::uint32_t>;
  using Bytes = AssetBundle::Bytes;
  // The archive's bytes, read from the file the address names (any thread).
  static Result<std::shared_ptr<const Bytes>> fetch(const std::string& address, std::uint64_t max_bytes);
  // Opens fetched bytes and keeps them in the cache when they open.
  Result<AssetBundlePtr> open_and_keep(const Key& key, const Result<std::shared_ptr<const Bytes>>& bytes);

  Delivery delivery_;
  BundleLimits limits_;
  std::map<Key, std::shared_ptr<const Bytes>> cache_;
};

}  // namespace gr
