/*
 * Keeps the virtual screen's size, density and picture. The framebuffer is the one source of the
 * size, so width() and height() work only once the constructor has made it. Bad values are refused
 * with a RenderError before the member they concern changes.
 */
#include "platform/render/Screen.h"

#include <cmath>

#include "platform/render/ImageCodec.h"

namespace gr {
namespace {
// Zero is tested here because TextureLimits::check lets it through.
void check_size(int width, int height) {
  if (width <= 0 || height <= 0)
    throw RenderError("a screen needs a size of at least 1 × 1 pixels, got " + std::to_string(width) + " × " +
                      std::to_string(height));
  if (const std::string why = TextureLimits::check(width, height); !why.empty())
    throw RenderError("screen size " + why);
}
}  // namespace

Screen::Screen(int width, int height, float dpi) {
  check_size(width, height);
  set_dpi(dpi);
  framebuffer_ = RenderTexture::create(width, height, 24);
  framebuffer_->name = "screen";
  // Opaque black, where fresh render texture pixels would be transparent.
  framebuffer_->clear({0, 0, 0, 1});
}

void Screen::set_resolution(int width, int height, bool full_screen) {
  check_size(width, height);
  full_screen_ = full_screen;
  // The same size keeps the current picture; only the full-screen flag has changed.
  if (width == this->width() && height == this->height()) return;
  framebuffer_->resize(width, height);
  framebuffer_->clear({0, 0, 0, 1});
}

void Screen::set_dpi(float dpi) {
  // Written as !(dpi >= 0) so that NaN is refused along with negative values.
  if (!(dpi >= 0) || !std::isfinite(dpi)) throw RenderError("a screen density is 0 (unknown) or more dots per inch");
  dpi_ = dpi;
}

Result<void> Screen::save_png(const std::filesystem::path& file) const {
  return ImageCodec::write_png(framebuffer_->pixels(), file);
}

}  // namespace gr
