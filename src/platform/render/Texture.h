#pragma once
// Base of every picture the renderer can sample: a size, sampling settings and RGBA8 pixels in
// memory (Bitmap.h: straight alpha, row 0 at the bottom). Texture2D adds decoding and read-back;
// RenderTexture adds render-target use and the pool.
//
// The non-const `pixels()` counts as a change: it bumps `version()` (ContentVersion.h: unique in
// the process), which caches (the opaque flag, a material's view of the picture) and the
// renderer's reuse of unchanged passes compare. Main thread only.
#include <cstdint>
#include <string_view>

#include "platform/engine/Value.h"
#include "platform/render/Bitmap.h"
#include "platform/render/ContentVersion.h"

namespace gr {

class Texture : public Asset {
 public:
  int width() const { return width_; }
  int height() const { return height_; }

  FilterMode filter_mode = FilterMode::Bilinear;
  WrapMode wrap_mode = WrapMode::Clamp;
  int aniso_level = 0;  // kept for scene data; the software sampler does not use it

  // The pixels, made (transparent black, or the colour of a fill before) on first use.
  Bitmap& pixels();
  const Bitmap& pixels() const;
  bool has_storage() const { return allocated_; }
  // Every pixel `colour`. A texture whose pixels are not made yet only notes the colour: one that
  // is filled and then never read or drawn on (the screen of a headless run) never takes memory.
  void fill(Rgba8 colour);
  // The pixels become a copy of `from`, which has this texture's size, in one pass: they are not
  // made (filled) first, as `pixels()` would. Counts as a change.
  void assign_pixels(const Bitmap& from);

  std::uint64_t version() const { return version_.value(); }
  const ContentVersion& content_version() const { return version_; }
  void mark_changed() { version_.bump(); }

  // True when every pixel is known to have alpha 255 (a hint that lets drawing skip blending).
  virtual bool known_opaque() const;

  // The pixels premultiplied by their alpha: what the fast rasterizer samples. The pixels
  // themselves when known to be opaque; otherwise a copy made again after each change.
  const Bitmap& premultiplied() const;

 protected:
  Texture(int width, int height);
  // Changes the size; the old pixels are dropped (the next `pixels()` makes new ones).
  void set_size(int width, int height);
  void drop_storage();

 private:
  int width_ = 0;
  int height_ = 0;
  mutable Bitmap pixels_;
  mutable bool allocated_ = false;  // has pixels, perhaps only a noted fill
  mutable bool made_ = false;       // pixels_ holds them
  Rgba8 fill_{};                    // what pixels_ starts as when made
  ContentVersion version_;
  mutable std::uint64_t opaque_version_ = 0;
  mutable bool opaque_ = false;
  mutable Bitmap premultiplied_;
  mutable std::uint64_t premultiplied_version_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace gr
