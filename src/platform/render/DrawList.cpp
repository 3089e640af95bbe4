/*
 * Records the quads of a render so that they can be checked, drawn and compared with another list.
 * add() copies each quad and flattens its material's values into one shared array, where the item
 * keeps a range. sources_current() and draw_into() follow pointers to pictures and belong to the
 * render that filled the list, while comparison uses only addresses, versions and stored values
 * and can run later.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <bit>

#include "platform/render/Material.h"

namespace gr {
namespace {

// Equal bits alone would let two identical NaNs match; a == a is false for NaN and rejects them.
bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) && a == a; }
bool same(const RectF& a, const RectF& b) {
  return same(a.x, b.x) && same(a.y, b.y) && same(a.width, b.width) && same(a.height, b.height);
}
bool same(const Affine2& a, const Affine2& b) {
  return same(a.a, b.a) && same(a.b, b.b) && same(a.c, b.c) && same(a.d, b.d) && same(a.e, b.e) && same(a.f, b.f);
}
bool same(const Color& a, const Color& b) { return same(a.r, b.r) && same(a.g, b.g) && same(a.b, b.b) && same(a.a, b.a); }

}  // namespace

void DrawList::add(const QuadDraw& quad, const ContentVersion* source) {
  Item item;
  item.quad = quad;
  // A quad without a picture keeps version 0 even if a source was passed.
  if (quad.image || quad.coverage) {
    item.source = source;
    if (source)
      item.source_version = source->value();
    else
      comparable_ = false;
  }
  if (quad.material) {
    item.shader = quad.material->shader_ptr();
    const auto values = quad.material->values();
    // Kept as an index, since values_ may reallocate as it grows. Materials with 2 and then 3
    // values get begin 0, count 2 and begin 2, count 3.
    item.values_begin = values_.size();
    item.values_count = values.size();
    values_.insert(values_.end(), values.begin(), values.end());
  }
  items_.push_back(std::move(item));
}

void DrawList::clear() {
  items_.clear();
  values_.clear();
  comparable_ = true;
}

bool DrawList::sources_current() const {
  return std::all_of(items_.begin(), items_.end(),
                     [](const Item& i) { return !i.source || i.source->value() == i.source_version; });
}

void DrawList::draw_into(Bitmap& target, const Material* replacement) const {
  for (const Item& item : items_) {
    if (!replacement) {
      Rasterizer::draw(target, item.quad);
      continue;
    }
    // Works on a copy, so the list keeps each item's own material. The replacement is not
    // recorded, and comparing lists does not take it into account.
    QuadDraw quad = item.quad;
    quad.material = replacement;
    Rasterizer::draw(target, quad);
  }
}

// values_count has to be compared before std::equal, which gets no end for y's values and would
// read past them if y had fewer.
bool DrawList::same_quad(const Item& x, const Item& y, const DrawList& xs, const DrawList& ys) {
  const QuadDraw& a = x.quad;
  const QuadDraw& b = y.quad;
  // The material itself is left out: a material at the same address may be another one by now.
  // Its shader (held, so never another one at that address) and its values are what it draws.
  return same(a.rect, b.rect) && same(a.to_target, b.to_target) && same(a.uv, b.uv) && a.image == b.image &&
         a.coverage == b.coverage && x.source_version == y.source_version && a.image_opaque == b.image_opaque &&
         a.image_premultiplied == b.image_premultiplied && a.filter == b.filter && a.wrap == b.wrap &&
         same(a.tint, b.tint) && a.blend == b.blend && a.clip == b.clip && x.shader == y.shader &&
         x.values_count == y.values_count &&
         std::equal(xs.values_.begin() + static_cast<std::ptrdiff_t>(x.values_begin),
                    xs.values_.begin() + static_cast<std::ptrdiff_t>(x.values_begin + x.values_count),
                    ys.values_.begin() + static_cast<std::ptrdiff_t>(y.values_begin),
                    [](float p, float q) { return same(p, q); });
}

bool operator==(const DrawList& a, const DrawList& b) {
  // A list that is not comparable does not even equal itself. The size test also lets the loop
  // index both lists by one counter.
  if (!a.comparable_ || !b.comparable_ || a.items_.size() != b.items_.size()) return false;
  for (std::size_t i = 0; i < a.items_.size(); ++i)
    if (!DrawList::same_quad(a.items_[i], b.items_[i], a, b)) return false;
  return true;
}

}  // namespace gr
