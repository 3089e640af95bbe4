/*
 * Puts the caller's lines and style into a template's composition and makes the text fit.
 * TemplateFill::apply numbers the slots, changes background and shape, then rebuilds the item
 * list, calling fit_text on each filled item. fit_text alternates between wrapping and shrinking,
 * and judges every attempt by laying the text out with measure.
 */
#include "app/TemplateFill.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/fonts/TextLayout.h"

namespace gr::app {
namespace {

struct Extent {
  float width = 0;
  float height = 0;
};

// Both directions overflow, so the result is the text's own extent and can exceed the frame; line
// breaking is left to wrapped.
Extent measure(const ComposedItem& item, int size, const std::string& text) {
  TextSettings settings;
  settings.font = item.font;
  settings.size = size;
  settings.anchor = item.alignment;
  settings.line_spacing = item.line_spacing;
  settings.horizontal = HorizontalWrapMode::Overflow;
  settings.vertical = VerticalWrapMode::Overflow;
  settings.rect = {0, 0, item.size.x, item.size.y};
  const LaidOutText laid = TextLayout::build(settings, text);
  return {laid.width, laid.height};
}

// `text` with its lines broken at spaces so that each is at most `width` wide at `size` where a
// break allows it (a single word wider than that stays whole).
std::string wrapped(const ComposedItem& item, int size, const std::string& text, float width) {
  std::string out;
  std::size_t start = 0;
  // The test includes the end position so that a text ending in a newline gets its last, empty
  // paragraph and keeps that newline.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string paragraph = text.substr(start, end - start);
    std::string line;
    std::size_t at = 0;
    while (at <= paragraph.size()) {
      std::size_t space = paragraph.find(' ', at);
      if (space == std::string::npos) space = paragraph.size();
      const std::string word = paragraph.substr(at, space - at);
      const std::string longer = line.empty() ? word : line + " " + word;
      // The candidate line is measured whole. At width 100, if "one two" measures 80 and "one two
      // three" 130, the break falls before "three". A first word skips the test, since breaking
      // before it would gain nothing.
      if (!line.empty() && measure(item, size, longer).width > width) {
        out += line + "\n";
        line = word;
      } else {
        line = longer;
      }
      at = space + 1;
    }
    out += line;
    if (end == text.size()) break;
    out += "\n";
    start = end + 1;
  }
  return out;
}

// Half a unit of slack absorbs rounding: a width of 200.4 fits a frame of 200, 200.6 does not.
bool fits(Extent e, Vec2 frame) { return e.width <= frame.x + 0.5f && e.height <= frame.y + 0.5f; }

}  // namespace

void fit_text(ComposedItem& item) {
  if (item.kind != ItemKind::Text || !item.font || item.text.empty()) return;
  if (fits(measure(item, item.font_size, item.text), item.size)) return;
  // Each size wraps the original afresh; wrapping the previous result would keep breaks that a
  // smaller size no longer needs.
  const std::string original = item.text;
  int size = item.font_size;
  for (;;) {
    const std::string text = wrapped(item, size, original, item.size.x);
    if (fits(measure(item, size, text), item.size) || size <= kSmallestFittedSize) {
      item.text = text;
      item.font_size = size;
      return;
    }
    // Rounding down makes each step at least one smaller, so the loop ends: 40 goes to 36, 33, 30
    // and on to 12. A label that starts at or below the minimum stops on its first pass and keeps
    // its size.
    size = std::max(kSmallestFittedSize, static_cast<int>(std::floor(size * 0.92)));
  }
}

void TemplateFill::apply(Composition& c) const {
  // The slots in the order they first appear; several items may show one slot (a glow behind it).
  std::vector<std::string> slots;
  for (const ComposedItem& item : c.items)
    if (!item.slot.empty() && std::find(slots.begin(), slots.end(), item.slot) == slots.end()) slots.push_back(item.slot);
  // Checked before anything is changed, so a refused call leaves the composition as it was.
  if (lines.size() > slots.size())
    throw std::invalid_argument(std::to_string(lines.size()) + " lines were given, but the template has " +
                                std::to_string(slots.size()) + (slots.size() == 1 ? " slot" : " slots"));
  if (background) {
    c.background = *background;
    c.background_picture = nullptr;
  }
  if (aspect && *aspect != c.aspect) {
    const Vec2 from = composition_size(c.aspect);
    const Vec2 to = composition_size(*aspect);
    // From a canvas 1280 wide to one 720 wide kx is 0.5625, so an item at x 320 moves to 180. Font
    // sizes are not scaled; fit_text adjusts those of the filled slots.
    const float kx = to.x / from.x;
    const float ky = to.y / from.y;
    for (ComposedItem& item : c.items) {
      item.position.x *= kx;
      item.size.x *= kx;
      if (ky != 1) {
        item.position.y *= ky;
        item.size.y *= ky;
      }
    }
    c.aspect = *aspect;
  }
  std::vector<ComposedItem> kept;
  for (ComposedItem& item : c.items) {
    if (item.slot.empty()) {
      kept.push_back(std::move(item));
      continue;
    }
    // The name is always found, as slots was collected from these same items. With lines {"Hi",
    // ""}, items of the second slot and of any later one are dropped.
    const auto index = static_cast<std::size_t>(std::find(slots.begin(), slots.end(), item.slot) - slots.begin());
    if (index >= lines.size() || lines[index].empty()) continue;  // a slot without a line is left out
    item.text = lines[index];
    if (font) item.font = font;
    if (colour) item.color = {colour->r, colour->g, colour->b, colour->a * item.color.a};
    // Comes after the text, font and frame have their final values, because the measurement
    // depends on all three.
    fit_text(item);
    kept.push_back(std::move(item));
  }
  c.items = std::move(kept);
}

}  // namespace gr::app
