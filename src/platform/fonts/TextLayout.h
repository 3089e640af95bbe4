#pragma once
// Lays a label's text out in its rectangle: paragraphs split at "\n", each shaped (TextShaper.h),
// wrapped at spaces when the mode says so (in the text's order), dropped when they do not fit
// (Truncate), and placed by the alignment, each line in drawing order (right-to-left runs
// reversed). Glyphs are drawn into their atlases on the way (on-demand caching).
//
// Geometry (local units = pixels at scale 1, y up): a line box is the primary font's line height
// × `line_spacing`; the text block spans from the first line's ascender to the last line's
// descender. Upper alignments put the block's top at the rectangle's top, Lower ones its bottom at
// the bottom, Middle ones centre it; Left/Center/Right do the same with each line's advance width
// (trailing spaces excluded). Baselines and line starts are rounded to whole units, and so are
// glyph positions, so unrotated text at scale 1 maps texel for pixel onto the atlas.
//
// The result points into glyph atlases: it is valid while the fonts live and until `stale()`.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fonts/Font.h"
#include "platform/render/RenderValues.h"

namespace gr {

struct TextSettings {
  FontPtr font;
  int size = 14;
  FontStyle style = FontStyle::Normal;
  TextAnchor anchor = TextAnchor::UpperLeft;
  float line_spacing = 1;
  HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical = VerticalWrapMode::Truncate;
  RectF rect;
};

struct PlacedGlyph {
  const GlyphAtlas* atlas = nullptr;
  RectI atlas_rect;  // the glyph's coverage in its atlas
  RectF quad;        // where it goes, in the label's local units
};

struct LaidOutText {
  std::vector<PlacedGlyph> glyphs;
  int lines = 0;
  int dropped_lines = 0;  // lines that Truncate left out: text that is not shown
  int word_breaks = 0;    // breaks inside words wider than the rectangle (between two characters)
  float width = 0;   // widest line's advance
  float height = 0;  // the block: first ascender to last descender
  std::vector<std::pair<const GlyphAtlas*, std::uint64_t>> atlases;
  // True once an atlas this text uses was cleared: lay it out again.
  bool stale() const;
  // True when everything shows inside `rect`: no line left out, no word broken, the block no
  // taller and no line wider than the rectangle (half a unit of slack for rounding).
  bool fits(const RectF& rect) const;
};

class TextLayout {
 public:
  static LaidOutText build(const TextSettings& settings, std::string_view text);
  // Best fit: the layout at the largest size from `min_size` to `max_size` at which the text fits
  // the rectangle (`fits`), else at `min_size`; `settings.size` is not read. Sizes are clamped
  // to the font's range, and a max below the min is taken as the min.
  static LaidOutText build_best_fit(TextSettings settings, std::string_view text, int min_size, int max_size,
                                    int& chosen_size);
};

}  // namespace gr
