/*
 * Turns a string into placed glyph quads. build() runs build_once(), which shapes each paragraph,
 * lets wrap() cut it into lines in text order, drops lines that do not fit, and then places each
 * line's glyphs in visual order while the atlases draw them. Drawing may reset an atlas in the
 * middle of a layout, so the result records atlas generations and build() repeats the work once if
 * they changed. build_best_fit() searches for a size by calling build() repeatedly.
 */
#include "platform/fonts/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/fonts/TextShaper.h"

namespace gr {
namespace {

// Halves go up on both sides of zero: -2.5 gives -2, where std::round would give -3.
float round_half_up(float v) { return std::floor(v + 0.5f); }

struct Line {
  std::vector<ShapedGlyph> glyphs;
  float width = 0;
};

float width_of(const std::vector<ShapedGlyph>& g, std::size_t from, std::size_t to) {
  while (to > from && g[to - 1].is_space) --to;  // trailing spaces do not count
  float w = 0;
  for (std::size_t i = from; i < to; ++i) w += g[i].advance;
  return w;
}

// Greedy wrapping that appends at least one line, so an empty paragraph still takes up a blank
// line. With advances of 10 and a width of 50, "abc defg" overflows at "e"; the line "abc" is
// emitted, and "d" and "e" start the next with a pen of 20.
void wrap(std::vector<ShapedGlyph>&& shaped, float max_width, bool wrap_lines, std::vector<Line>& out,
          int& word_breaks) {
  if (!wrap_lines || max_width <= 0) {
    Line l;
    l.width = width_of(shaped, 0, shaped.size());
    l.glyphs = std::move(shaped);
    out.push_back(std::move(l));
    return;
  }
  std::size_t start = 0;
  std::ptrdiff_t last_space = -1;
  float pen = 0;
  // Forgets the last space, since it belongs to the line just closed.
  auto emit = [&](std::size_t end, std::size_t next) {
    Line l;
    l.glyphs.assign(shaped.begin() + static_cast<std::ptrdiff_t>(start), shaped.begin() + static_cast<std::ptrdiff_t>(end));
    l.width = width_of(shaped, start, end);
    out.push_back(std::move(l));
    start = next;
    last_space = -1;
  };
  for (std::size_t i = 0; i < shaped.size(); ++i) {
    const ShapedGlyph& g = shaped[i];
    // A space never causes a break itself; it may hang past the edge, as widths leave trailing
    // spaces out.
    if (g.is_space) {
      last_space = static_cast<std::ptrdiff_t>(i);
      pen += g.advance;
      continue;
    }
    // Marks with no advance stay with the glyph before them. `i > start` gives every line at least
    // one glyph, so one wider than the rectangle cannot stall the loop.
    if (g.advance > 0 && pen + g.advance > max_width && i > start) {
      if (last_space >= static_cast<std::ptrdiff_t>(start)) {
        const auto sp = static_cast<std::size_t>(last_space);
        emit(sp, sp + 1);
        pen = 0;
        for (std::size_t k = start; k < i; ++k) pen += shaped[k].advance;
      } else {
        // No space to break at, so the word is cut here: ten glyphs of 10 in a width of 35 become
        // lines of 3, 3, 3 and 1, with three word breaks.
        emit(i, i);
        pen = 0;
        ++word_breaks;
      }
    }
    pen += g.advance;
  }
  emit(shaped.size(), shaped.size());
}

LaidOutText build_once(const TextSettings& s, std::string_view text) {
  LaidOutText out;
  if (!s.font) return out;
  const int size = Font::clamp_size(s.size);
  std::vector<Line> lines;
  std::size_t p = 0;
  // Text ending in "\n" gets a blank last line, and empty text gives one line.
  while (true) {
    std::size_t nl = text.find('\n', p);
    std::string_view para = text.substr(p, nl == std::string_view::npos ? std::string_view::npos : nl - p);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    wrap(TextShaper::shape(*s.font, para, size, s.style), s.rect.width, s.horizontal == HorizontalWrapMode::Wrap, lines,
         out.word_breaks);
    if (nl == std::string_view::npos) break;
    p = nl + 1;
  }
  const LineMetrics m = s.font->metrics(size);
  const float line_box = m.line_height * s.line_spacing;
  const float glyph_box = m.ascender - m.descender;
  if (s.vertical == VerticalWrapMode::Truncate && lines.size() > 1) {
    // The first line stays even when it is too tall. For a height of 50, a glyph box of 18 and a
    // line box of 16, (50 - 18) / 16 = 2 more lines fit, so 3 stay; the 1e-4 below absorbs
    // rounding just under a whole number.
    std::size_t fit = 1;
    if (s.rect.height > glyph_box && line_box > 0) {
      // In double and compared before the conversion: a spacing near zero or a huge rectangle
      // gives more lines than a size_t holds.
      const double more = std::floor((static_cast<double>(s.rect.height) - glyph_box) / line_box + 1e-4);
      fit = more >= static_cast<double>(lines.size()) ? lines.size() : static_cast<std::size_t>(more) + 1;
    }
    if (lines.size() > fit) {
      out.dropped_lines = static_cast<int>(lines.size() - fit);
      lines.resize(fit);
    }
  }
  const int n = static_cast<int>(lines.size());
  out.lines = n;
  out.height = (n - 1) * line_box + glyph_box;
  // Relies on TextAnchor running row by row from the upper left: value 5 is row 1, column 2, the
  // middle right.
  const int col = static_cast<int>(s.anchor) % 3, row = static_cast<int>(s.anchor) / 3;
  const float top = s.rect.y + s.rect.height;
  float first_baseline = top - m.ascender;
  if (row == 1) first_baseline = top - (s.rect.height - out.height) / 2 - m.ascender;
  if (row == 2) first_baseline = s.rect.y + out.height - m.ascender;

  for (int li = 0; li < n; ++li) {
    const Line& line = lines[static_cast<std::size_t>(li)];
    out.width = std::max(out.width, line.width);
    // Rounds each baseline from the exact value, so errors do not add up: from 86 with a line box
    // of 16.4 the baselines are 86, 70, 53 and 37.
    const float baseline = round_half_up(first_baseline - static_cast<float>(li) * line_box);
    float x0 = s.rect.x;
    if (col == 1) x0 = s.rect.x + (s.rect.width - line.width) / 2;
    if (col == 2) x0 = s.rect.x + s.rect.width - line.width;
    x0 = round_half_up(x0);
    float pen = 0;
    for (const ShapedGlyph& g : TextShaper::visual_order(line.glyphs)) {
      GlyphAtlas& atlas = g.font->atlas(size, s.style);
      // The generation must be noted before ensure() below, which may reset the atlas; noted
      // afterwards, the glyphs already placed would be stale without stale() showing it.
      if (std::none_of(out.atlases.begin(), out.atlases.end(), [&](const auto& a) { return a.first == &atlas; }))
        out.atlases.emplace_back(&atlas, atlas.generation());
      const GlyphEntry e = atlas.ensure(g.glyph);
      if (e.rect.width > 0 && e.rect.height > 0) {
        PlacedGlyph pg;
        pg.atlas = &atlas;
        pg.atlas_rect = e.rect;
        // The quad's origin is its lower left corner: a top of 9 and a height of 12 put it 3 units
        // below the baseline.
        pg.quad = {x0 + round_half_up(pen + g.x_offset) + static_cast<float>(e.left),
                   baseline + round_half_up(g.y_offset) + static_cast<float>(e.top - e.rect.height),
                   static_cast<float>(e.rect.width), static_cast<float>(e.rect.height)};
        out.glyphs.push_back(pg);
      }
      pen += g.advance;
    }
  }
  return out;
}

}  // namespace

bool LaidOutText::stale() const {
  for (const auto& [atlas, gen] : atlases)
    if (atlas->generation() != gen) return true;
  return false;
}

bool LaidOutText::fits(const RectF& rect) const {
  constexpr float kSlack = 0.5f;
  return dropped_lines == 0 && word_breaks == 0 && height <= rect.height + kSlack && width <= rect.width + kSlack;
}

LaidOutText TextLayout::build_best_fit(TextSettings settings, std::string_view text, int min_size, int max_size,
                                       int& chosen_size) {
  int low = Font::clamp_size(min_size);
  int high = std::max(low, Font::clamp_size(max_size));
  // The largest fitting size, by halving: a larger size never fits where a smaller one does not
  // (lines only get longer and taller).
  settings.size = low;
  LaidOutText best = build(settings, text);
  chosen_size = low;
  if (!best.fits(settings.rect)) return best;
  while (low < high) {
    // Rounds up, so that `low = mid` always advances; with 10 and 11 left, 11 is tried. From 10 to
    // 20 with 13 the largest that fits, the trials are 15, 12, 13 and 14.
    const int mid = low + (high - low + 1) / 2;
    settings.size = mid;
    LaidOutText tried = build(settings, text);
    if (tried.fits(settings.rect)) {
      low = mid;
      best = std::move(tried);
      chosen_size = mid;
    } else {
      high = mid - 1;
    }
  }
  return best;
}

LaidOutText TextLayout::build(const TextSettings& settings, std::string_view text) {
  LaidOutText out = build_once(settings, text);
  // Only one retry, so text whose glyphs overfill an atlas on their own cannot loop; the result
  // may then still be stale.
  if (out.stale()) out = build_once(settings, text);  // an atlas filled up and started over
  return out;
}

}  // namespace gr
