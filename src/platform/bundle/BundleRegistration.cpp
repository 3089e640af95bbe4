/*
 * Lets a Font name of the form "bundle/asset" resolve to a font inside a bundle of the
 * streaming-assets folder. The resolver returns null for names of another form or when a service
 * is absent; after that, load errors go to ctx.fail.
 */
#include "platform/bundle/BundleRegistration.h"

#include <map>
#include <mutex>

#include "platform/bundle/AssetBundleCache.h"
#include "platform/engine/Engine.h"
#include "platform/fonts/TextRegistration.h"
#include "platform/render/AssetCatalog.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/StreamingAssets.h"

namespace gr {
namespace {

AssetPtr resolve_bundle_font(std::string_view name, SceneContext& ctx) {
  const auto slash = name.find('/');
  // "bundle/asset": one slash, a bundle name without dots (file paths end in .ttf or .otf).
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == name.size()) return nullptr;
  if (name.find('/', slash + 1) != std::string_view::npos) return nullptr;
  const std::string bundle_name(name.substr(0, slash));
  const std::string asset(name.substr(slash + 1));
  // "fonts/fonts (4)" passes, while "fonts/a.ttf" counts as a file path and gives null.
  if (asset.find('.') != std::string::npos) return nullptr;
  auto* folder = ctx.engine.find_service<StreamingAssets>();
  auto* cache = ctx.engine.find_service<AssetBundleCache>();
  if (!folder || !cache) return nullptr;
  const std::string address = folder->path() + "/" + bundle_name;

  // Weak pointers keep no font alive: once its last user lets go, lock() gives null and the font
  // is loaded again.
  static std::map<std::string, std::weak_ptr<Font>> shared;
  const std::string key = address + "\n" + asset;
  if (auto hit = shared[key].lock()) return hit;
  Result<AssetBundlePtr> bundle = cache->load_now(address, 1);
  // ctx.fail must not return, since bundle.value() is used next.
  if (!bundle) ctx.fail("", "font \"" + std::string(name) + "\": " + bundle.error());
  Result<FontPtr> font = bundle.value()->load_font(asset);
  bundle.value()->unload();
  if (!font) ctx.fail("", "font \"" + std::string(name) + "\": " + font.error());
  shared[key] = font.value();
  return font.value();
}

}  // namespace

// Later calls do nothing; one made during the first waits for it to finish.
void register_bundle_types() {
  static std::once_flag once;
  std::call_once(once, [] {
    register_text_types();
    AssetCatalog::add_resolver("Font", resolve_bundle_font);
  });
}

}  // namespace gr
