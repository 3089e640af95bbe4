/*
 * Lends out render textures and takes them back for reuse. A texture moves between two lists:
 * loaned_ watches it weakly while a caller has it, and free_ owns it after release_temporary until
 * it is lent again, ages out in end_frame or is dropped by release_unused.
 */
#include "platform/render/RenderTexturePool.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace gr {

RenderTexturePtr RenderTexturePool::get_temporary(int width, int height, int depth_bits) {
  std::erase_if(loaned_, [](const auto& w) { return w.expired(); });
  // Prefer a texture nobody else still holds: a holder that kept it after handing it back would
  // otherwise see the next user's pictures.
  auto best = free_.end();
  // A match still held elsewhere is taken only if no match is held by free_ alone. The reference t
  // matters: a copy would raise use_count to 2 and the test for 1 would fail.
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    const auto& t = it->texture;
    if (t->width() != width || t->height() != height || t->depth() != depth_bits) continue;
    if (best == free_.end() || (t.use_count() == 1 && best->texture.use_count() > 1)) best = it;
  }
  RenderTexturePtr out;
  if (best != free_.end()) {
    // Copied before the erase, which would otherwise drop the pool's reference and leave best
    // invalid.
    out = best->texture;
    free_.erase(best);
  } else {
    out = RenderTexture::create(width, height, depth_bits);
    out->temporary_ = true;
    out->name = "temporary " + std::to_string(width) + "x" + std::to_string(height);
  }
  out->capture = false;  // the last user's mark is not the next one's
  loaned_.push_back(out);
  return out;
}

void RenderTexturePool::release_temporary(const RenderTexturePtr& texture) {
  if (!texture) return;
  // Expired loans lock to null and can't match, since a null texture has returned above.
  auto it = std::find_if(loaned_.begin(), loaned_.end(), [&](const auto& w) { return w.lock() == texture; });
  if (it == loaned_.end()) {
    Log::warning("release_temporary: render texture '" + texture->name +
                 "' is not on loan from the pool (handed back twice, or not a temporary one); left alone");
    return;
  }
  loaned_.erase(it);
  free_.push_back({texture, 0});
}

void RenderTexturePool::release_unused() { free_.clear(); }

void RenderTexturePool::end_frame() {
  for (auto& f : free_) ++f.idle_frames;
  // Counted up first, then compared: with kIdleFrames at 15, a texture survives 15 calls and goes
  // on the 16th.
  std::erase_if(free_, [](const Free& f) { return f.idle_frames > kIdleFrames; });
}

std::size_t RenderTexturePool::loaned_count() const {
  return static_cast<std::size_t>(std::count_if(loaned_.begin(), loaned_.end(), [](const auto& w) { return !w.expired(); }));
}

}  // namespace gr
