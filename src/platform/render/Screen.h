#pragma once
// The virtual screen: a size in pixels, a density, a full-screen flag and the picture it shows
// (`framebuffer`), into which cameras without a target texture and the overlay canvases draw.
// Default: a phone, 1080 × 1920 pixels at 420 dpi.
//
// `set_resolution` takes effect at once (the framebuffer gets the new size, blank); cameras and
// canvases read the size each frame. Screen coordinates: pixels, origin at the bottom-left, y up.
// Main thread only.
#include <filesystem>

#include "platform/engine/Result.h"
#include "platform/render/RenderTexture.h"

namespace gr {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;
  static constexpr float kDefaultDpi = 420;

  // Throws RenderError for a size of 0 or over TextureLimits, or a negative density.
  explicit Screen(int width = kDefaultWidth, int height = kDefaultHeight, float dpi = kDefaultDpi);

  int width() const { return framebuffer_->width(); }
  int height() const { return framebuffer_->height(); }
  // Dots per inch; 0 when unknown.
  float dpi() const { return dpi_; }
  bool full_screen() const { return full_screen_; }

  void set_resolution(int width, int height, bool full_screen);
  void set_dpi(float dpi);
  void set_full_screen(bool full_screen) { full_screen_ = full_screen; }

  const RenderTexturePtr& framebuffer() const { return framebuffer_; }

  // Whether anything looks at the screen (the default: yes). A headless run that shows it to
  // nobody turns this off, and the frames skip drawing it: the overlay canvases, and each camera
  // draws only when a component on its object needs its picture (Component::unseen_render_need:
  // a camera drawing into a texture still draws unless its recorder says it needs only its hooks
  // this frame). Turn it on again before a frame whose picture is read (a snapshot); the
  // framebuffer keeps whatever was drawn last until then.
  void set_watched(bool watched) { watched_ = watched; }
  bool watched() const { return watched_; }

  // Writes what the screen shows as a PNG (temporary name, then renamed into place).
  Result<void> save_png(const std::filesystem::path& file) const;

 private:
  RenderTexturePtr framebuffer_;
  float dpi_ = kDefaultDpi;
  bool full_screen_ = true;
  bool watched_ = true;
};

}  // namespace gr
