/*
 * Builds sprites and converts their pixel rectangle to texture coordinates. whole() works out the
 * full rectangle and goes through create(), where the rectangle and the pixels per unit are
 * checked. uv() divides by the size the texture has at the time of the call.
 */
#include "platform/render/Sprite.h"

#include <sstream>

namespace gr {

std::shared_ptr<Sprite> Sprite::create(TexturePtr texture, RectF rect, Vec2 pivot, float pixels_per_unit) {
  if (!texture) throw RenderError("a sprite needs a texture, got none");
  if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 || rect.x_max() > texture->width() ||
      rect.y_max() > texture->height()) {
    std::ostringstream msg;
    msg << "the sprite rectangle (" << rect.x << ", " << rect.y << ", " << rect.width << " × " << rect.height
        << ") does not lie inside the " << texture->width() << " × " << texture->height() << " texture '"
        << texture->name << "'";
    throw RenderError(msg.str());
  }
  // Negated so that NaN is refused along with zero and negative values.
  if (!(pixels_per_unit > 0)) throw RenderError("a sprite needs pixels per unit above 0");
  auto s = std::make_shared<Sprite>();
  s->name = texture->name;
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  s->pixels_per_unit_ = pixels_per_unit;
  return s;
}

std::shared_ptr<Sprite> Sprite::whole(TexturePtr texture, Vec2 pivot) {
  if (!texture) throw RenderError("a sprite needs a texture, got none");
  const RectF r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return create(std::move(texture), r, pivot);
}

RectF Sprite::uv() const {
  const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
  // Avoids dividing by zero for an empty texture. Otherwise x 16 and width 32 in a texture 64 wide
  // give 0.25 and 0.5.
  if (w == 0 || h == 0) return {0, 0, 1, 1};
  return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace gr
