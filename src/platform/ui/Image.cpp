/*
 * Draws an image as a single quad: the object's rectangle, narrowed to the sprite's proportions if
 * asked, is mapped to the target and filled with the sprite's texture or the plain colour.
 */
#include "platform/ui/Image.h"

#include "platform/engine/Transform.h"
#include "platform/ui/UiDrawContext.h"

namespace gr {

void Image::draw(UiDrawContext& ctx) {
  const Transform::Rect lr = transform().local_rect();
  RectF r{lr.x, lr.y, lr.width, lr.height};
  // Written as negated comparisons so that NaN sizes are rejected too.
  if (!(r.width > 0) || !(r.height > 0)) return;
  if (sprite && preserve_aspect && sprite->rect().width > 0 && sprite->rect().height > 0) {
    const float aspect = sprite->rect().width / sprite->rect().height;
    // A square sprite in a 200 by 100 rectangle has aspect 1 against 2, so the width becomes 100
    // and x moves by 50.
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) / 2;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) / 2;
      r.height = h;
    }
  }
  const auto m = ctx.local_to_target(transform(), r);
  if (!m) return;
  QuadDraw q;
  q.rect = r;
  q.to_target = *m;
  q.tint = color;
  const ContentVersion* source = nullptr;
  if (sprite) {
    const Texture& tex = *sprite->texture();
    q.image = &tex.premultiplied();
    q.image_premultiplied = true;
    q.image_opaque = tex.known_opaque();
    q.uv = sprite->uv();
    q.filter = tex.filter_mode;
    q.wrap = tex.wrap_mode;
    source = &tex.content_version();
  }
  ctx.draw(q, material.get(), source);
}

}  // namespace gr
