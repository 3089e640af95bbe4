#pragma once
// A texture that cameras, blits and video players draw into. Its pixels (RGBA8, row 0 at the
// bottom) are made on first use and freed by `release()`; using it again makes them anew,
// transparent black.
//
// Temporary render textures come from the engine's RenderTexturePool; a pooled texture that was
// handed back may be handed out again to someone else, so do not draw into it after releasing it.
//
// The active render texture is the source of Texture2D::read_pixels without an explicit source;
// it is held weakly (a texture that goes away stops being active). Main thread only.
#include <memory>

#include "platform/render/Texture.h"

namespace gr {

class RenderTexture : public Texture {
 public:
  // Throws RenderError for a bad size or a depth other than 0, 16, 24 or 32 bits.
  static std::shared_ptr<RenderTexture> create(int width, int height, int depth_bits = 0);
  RenderTexture(int width, int height, int depth_bits);

  std::string_view asset_kind() const override { return "render texture"; }

  int depth() const { return depth_; }
  bool use_mipmap = false;
  bool auto_generate_mips = false;

  bool is_created() const { return has_storage(); }
  void create_storage() { (void)pixels(); }
  // Frees the pixels; the size stays.
  void release() { drop_storage(); }
  // A new size (the pixels are dropped).
  void resize(int width, int height) { set_size(width, height); }

  void clear(Color colour) { fill(to_rgba8(colour)); }

  // A texture whose pictures leave the app (a recording's capture): cameras drawing into it leave
  // out the editor-only layer (ObjectLayers.h). The pool clears it when it hands a texture out.
  bool capture = false;

  // Set by the pool on the textures it owns.
  bool is_temporary() const { return temporary_; }

  static void set_active(const std::shared_ptr<RenderTexture>& texture);
  static std::shared_ptr<RenderTexture> active();

  // Render targets change every frame: never assume they are opaque.
  bool known_opaque() const override { return false; }

 private:
  friend class RenderTexturePool;
  int depth_;
  bool temporary_ = false;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace gr
