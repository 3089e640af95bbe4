#pragma once
// The engine's pool of temporary render textures: get one by size and depth-buffer bits, hand it
// back when done; handed-back textures are reused by later requests of the same size and freed
// after `kIdleFrames` frames without use.
//
// The pool holds textures that are out on loan only weakly: a loaned texture whose last holder
// lets go simply disappears (never handed back is not a leak). Dangers: a texture handed back may
// be given to the next caller, so it must not be drawn into or shown after release; its pixels are
// not cleared on reuse (draw or clear before reading). Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/render/RenderTexture.h"

namespace gr {

class RenderTexturePool {
 public:
  static constexpr int kIdleFrames = 15;

  // Throws RenderError for a bad size or depth.
  RenderTexturePtr get_temporary(int width, int height, int depth_bits = 0);
  // A texture that is not on loan from this pool (or was handed back already) is left alone with a
  // warning in the log.
  void release_temporary(const RenderTexturePtr& texture);
  // Frees every handed-back texture now.
  void release_unused();
  // Ages the handed-back textures (the engine calls it once a frame).
  void end_frame();

  std::size_t free_count() const { return free_.size(); }
  std::size_t loaned_count() const;

 private:
  struct Free {
    RenderTexturePtr texture;
    int idle_frames = 0;
  };
  std::vector<Free> free_;
  std::vector<std::weak_ptr<RenderTexture>> loaned_;
};

}  // namespace gr
