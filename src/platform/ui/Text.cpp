/*
 * Lays a string out into glyphs and hands each glyph to the draw context as a textured quad. Both
 * draw() and drawn_size() go through layout(), which gathers all inputs into a Key and lays out
 * again only when that key differs from the stored one or the result has gone stale. A fresh
 * layout with a font then passes through report_fit(), which logs text that does not fit. The Key
 * also serves later steps, since drawing and reporting read the rectangle from it.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/render/EnumValue.h"
#include "platform/fonts/Utf8.h"
#include "platform/ui/UiDrawContext.h"

namespace gr {

void Text::set_font_style(FontStyle style) {
  font_style = checked_enum(style, 4, "0 (normal), 1 (bold), 2 (italic) or 3 (bold and italic)");
}
void Text::set_alignment(TextAnchor anchor) {
  alignment = checked_enum(anchor, 9, "0 to 8 (upper left, upper centre, ... lower right)");
}
void Text::set_horizontal_overflow(HorizontalWrapMode mode) {
  horizontal_overflow = checked_enum(mode, 2, "0 (wrap) or 1 (overflow)");
}
void Text::set_vertical_overflow(VerticalWrapMode mode) {
  vertical_overflow = checked_enum(mode, 2, "0 (truncate) or 1 (overflow)");
}

namespace {
// UTF-8 continuation bytes have the form 10xxxxxx, so masking the top two bits tells them from the
// first byte of a character.
bool continues_a_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
}  // namespace

std::size_t Text::character_count(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char b) { return !continues_a_character(b); }));
}

std::string_view Text::first_characters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (continues_a_character(text[i])) continue;
    // Cuts where the next character starts, so a multi-byte one stays whole: two characters of
    // "héllo" end at byte 3, as é takes bytes 1 and 2.
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

const LaidOutText& Text::layout() {
  const Transform::Rect lr = transform().local_rect();
  // Built on each call, even when the layout is kept. The text is cut to the limit first, so a
  // change beyond kMaxCharacters causes no new layout.
  Key k{std::string(first_characters(text, kMaxCharacters)),
        font.get(),
        font_size,
        font_style,
        alignment,
        line_spacing,
        horizontal_overflow,
        vertical_overflow,
        RectF{lr.x, lr.y, lr.width, lr.height},
        resize_text_for_best_fit,
        resize_text_min_size,
        resize_text_max_size,
        {}};
  if (font) {
    // The label's own fallbacks and the default ones go into one list in order, so reordering
    // either also counts as a change.
    for (const auto& f : font->fallbacks) k.fallbacks.push_back(f.get());
    for (const auto& f : Font::default_fallbacks()) k.fallbacks.push_back(f.get());
  }
  if (!laid_out_ || !(k == key_) || layout_.stale()) {
    TextSettings s;
    s.font = font;
    s.size = font_size;
    s.style = font_style;
    s.anchor = alignment;
    s.line_spacing = line_spacing;
    s.horizontal = horizontal_overflow;
    s.vertical = vertical_overflow;
    s.rect = k.rect;
    if (resize_text_for_best_fit) {
      // Best fit reports the size it chose through drawn_size_; the plain branch has to set it
      // itself.
      layout_ = TextLayout::build_best_fit(s, k.text, resize_text_min_size, resize_text_max_size, drawn_size_);
    } else {
      layout_ = TextLayout::build(s, k.text);
      drawn_size_ = Font::clamp_size(font_size);
    }
    // Moved only after the build has used k.text, and before report_fit(), which reads key_.rect.
    key_ = std::move(k);
    laid_out_ = true;
    if (font) report_fit();
  }
  return layout_;
}

void Text::report_fit() {
  // Best fit can fail without dropping a line, for instance when a line is too wide, so the fit is
  // tested separately.
  const bool lost = layout_.dropped_lines > 0 || (resize_text_for_best_fit && !layout_.fits(key_.rect));
  if (!lost) {
    // Text that fits again rearms the warning, so the same string is reported anew if it later
    // stops fitting.
    warned_ = false;
    return;
  }
  if (warned_ && warned_text_ == text) return;  // once for each text, not at every layout
  warned_ = true;
  warned_text_ = text;
  constexpr std::size_t kExcerpt = 40;
  // The 40 is a limit in bytes, but the cut falls between code points: a two-byte character
  // starting at byte 39 is left out whole.
  std::size_t end = 0;  // whole characters only
  for (const CodePoint& cp : decode_utf8(text)) {
    if (cp.offset + cp.length > kExcerpt) break;
    end = cp.offset + cp.length;
  }
  std::string excerpt = text.substr(0, end);
  if (end < text.size()) excerpt += "...";
  std::string how;
  if (layout_.dropped_lines > 0)
    how = std::to_string(layout_.dropped_lines) + " of " + std::to_string(layout_.dropped_lines + layout_.lines) +
          " lines are cut off";
  else
    how = "it overflows the label";
  Log::warning(describe() + ": the text does not fit its label" +
               (resize_text_for_best_fit ? " even at resizeTextMinSize " + std::to_string(drawn_size_) : std::string()) +
               " (" + std::to_string(static_cast<int>(key_.rect.width)) + " x " +
               std::to_string(static_cast<int>(key_.rect.height)) + "): " + how + ": \"" + excerpt + "\"");
}

void Text::draw(UiDrawContext& ctx) {
  if (!font || text.empty() || color.a <= 0) return;
  const LaidOutText& laid = layout();
  if (laid.glyphs.empty()) return;
  // Uses the rectangle the glyphs were laid out in; layout() above must run first to bring key_ up
  // to date.
  auto m = ctx.local_to_target(transform(), key_.rect);
  if (!m) return;
  Affine2 a = *m;
  constexpr float eps = 1e-4f;
  if (std::abs(a.a - 1) < eps && std::abs(a.d - 1) < eps && std::abs(a.b) < eps && std::abs(a.c) < eps) {
    // Unrotated at scale 1: whole pixels, so each glyph is copied texel for pixel.
    a = {1, 0, 0, 1, std::floor(a.e + 0.5f), std::floor(a.f + 0.5f)};
  }
  for (const PlacedGlyph& g : laid.glyphs) {
    QuadDraw q;
    q.rect = g.quad;
    q.to_target = a;
    float aw, ah;
    if (g.atlas->colour()) {
      // A colour glyph (emoji) keeps its own colours; only the label's opacity applies.
      q.image = &g.atlas->colour_bitmap();
      aw = static_cast<float>(q.image->width());
      ah = static_cast<float>(q.image->height());
      q.tint = {1, 1, 1, color.a};
    } else {
      q.coverage = &g.atlas->bitmap();
      aw = static_cast<float>(q.coverage->width());
      ah = static_cast<float>(q.coverage->height());
      q.tint = color;
    }
    // Atlas pixels become fractions of the atlas size: x = 64 in an atlas 256 wide gives u = 0.25.
    q.uv = {g.atlas_rect.x / aw, g.atlas_rect.y / ah, g.atlas_rect.width / aw, g.atlas_rect.height / ah};
    ctx.draw(q, material.get(), &g.atlas->content_version());
  }
}

}  // namespace gr
