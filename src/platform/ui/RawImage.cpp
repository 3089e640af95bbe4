#include "platform/ui/RawImage.h"

#include "platform/engine/Transform.h"
#include "platform/ui/UiDrawContext.h"

namespace gr {

void RawImage::draw(UiDrawContext& ctx) {
  if (!texture || texture->width() == 0 || texture->height() == 0) return;
  const Transform::Rect lr = transform().local_rect();
  const RectF r{lr.x, lr.y, lr.width, lr.height};
  if (!(r.width > 0) || !(r.height > 0)) return;
  const auto m = ctx.local_to_target(transform(), r);
  if (!m) return;
  const Texture& tex = *texture;  // const: reading must not count as a change
  // A texture drawn into the picture it is read from would read its own new pixels.
  if (&tex == &ctx.target()) return;
  QuadDraw q;
  q.rect = r;
  q.to_target = *m;
  q.tint = color;
  q.image = &tex.premultiplied();
  q.image_premultiplied = true;
  q.image_opaque = tex.known_opaque();
  q.uv = uv_rect;
  q.filter = tex.filter_mode;
  q.wrap = tex.wrap_mode;
  ctx.draw(q, material.get(), &tex.content_version());
}

}  // namespace gr
