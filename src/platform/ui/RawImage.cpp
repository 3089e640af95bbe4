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
  // A texture drawn into the picture it is read from would read its own new pixels.
  if (&texture->pixels() == &ctx.target()) return;
  QuadDraw q;
  q.rect = r;
  q.to_target = *m;
  q.tint = color;
  q.image = &texture->pixels();
  q.image_opaque = texture->known_opaque();
  q.uv = uv_rect;
  q.filter = texture->filter_mode;
  q.wrap = texture->wrap_mode;
  ctx.draw(q, material.get());
}

}  // namespace gr
