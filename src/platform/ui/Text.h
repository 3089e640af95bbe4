#pragma once
// A text label: `text` in `font` at `fontSize` pixels and `fontStyle`, laid out in the object's
// rectangle by `alignment` (TextLayout.h has the geometry), tinted by the colour. Glyphs come from
// the font's atlas of that size and style, drawn there on demand; characters the font lacks come
// from its fallback fonts.
//
// Best fit (`resizeTextForBestFit`): the text is drawn at the largest size from
// `resizeTextMinSize` to `resizeTextMaxSize` at which it fits the rectangle (no line left out, no
// word broken, no line wider or block taller than the rectangle); `fontSize` is then not used.
//
// Text that does not fit is never lost silently: when Truncate leaves lines out (or best fit finds
// no fitting size), a warning names the label and how much is cut off, once for each text.
//
// The layout is kept until the text, a setting or the rectangle's size changes (or the atlas is
// cleared). Unrotated text at scale 1 is placed on whole target pixels so it stays sharp.
//
// A label shows at most kMaxCharacters characters (Unicode code points) of its text; the rest is
// neither laid out nor drawn. Each drawn character costs its glyph, quad and shaping records
// (about 130 bytes), so without a bound a long text would cost memory without end.
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts/Font.h"
#include "platform/fonts/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace gr {

class Text : public Graphic {
 public:
  // The most characters a label lays out and draws (ten thousand: pages of text, far more than a
  // caption on a clip; some 1.3 MB of layout).
  static constexpr std::size_t kMaxCharacters = 10000;
  // Characters (code points) of UTF-8 `text`: bytes that do not continue a sequence.
  static std::size_t character_count(std::string_view text);
  // The first `count` characters of UTF-8 `text` (all of it when it has fewer).
  static std::string_view first_characters(std::string_view text, std::size_t count);

  std::string text;
  FontPtr font;
  int font_size = 14;
  FontStyle font_style = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float line_spacing = 1;
  HorizontalWrapMode horizontal_overflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical_overflow = VerticalWrapMode::Truncate;
  bool resize_text_for_best_fit = false;
  int resize_text_min_size = 10;
  int resize_text_max_size = 40;

  void draw(UiDrawContext& context) override;

  // Setters for the enum settings; they throw ValueError for values outside the enum.
  FontStyle get_font_style() const { return font_style; }
  void set_font_style(FontStyle style);
  TextAnchor get_alignment() const { return alignment; }
  void set_alignment(TextAnchor anchor);
  HorizontalWrapMode get_horizontal_overflow() const { return horizontal_overflow; }
  void set_horizontal_overflow(HorizontalWrapMode mode);
  VerticalWrapMode get_vertical_overflow() const { return vertical_overflow; }
  void set_vertical_overflow(VerticalWrapMode mode);

  const std::string& get_text() const { return text; }
  void set_text(std::string t) { text = std::move(t); }
  const FontPtr& get_font() const { return font; }
  void set_font(FontPtr f) { font = std::move(f); }

  // The layout as it stands for the current rectangle (laid out now if needed).
  const LaidOutText& layout();
  // The size the text is drawn at: `fontSize`, or the size best fit chose.
  int drawn_size() { layout(); return drawn_size_; }

 private:
  struct Key {
    std::string text;
    const Font* font = nullptr;
    int size = 0;
    FontStyle style{};
    TextAnchor anchor{};
    float spacing = 0;
    HorizontalWrapMode h{};
    VerticalWrapMode v{};
    RectF rect;
    bool best_fit = false;
    int min_size = 0, max_size = 0;
    std::vector<const Font*> fallbacks;  // a changed fallback list lays the text out again
    bool operator==(const Key&) const = default;
  };
  Key key_;
  bool laid_out_ = false;
  LaidOutText layout_;
  int drawn_size_ = 0;
  std::string warned_text_;  // the last text that was reported as not fitting
  bool warned_ = false;

  void report_fit();
};

}  // namespace gr
