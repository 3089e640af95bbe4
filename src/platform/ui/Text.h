#pragma once
// A text label: `text` in `font` at `fontSize` pixels and `fontStyle`, laid out in the object's
// rectangle by `alignment` (TextLayout.h has the geometry), tinted by the colour. Glyphs come from
// the font's atlas of that size and style, drawn there on demand; characters the font lacks come
// from its fallback fonts.
//
// The layout is kept until the text, a setting or the rectangle's size changes (or the atlas is
// cleared). Unrotated text at scale 1 is placed on whole target pixels so it stays sharp.
#include <string>
#include <vector>

#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace gr {

class Text : public Graphic {
 public:
  std::string text;
  FontPtr font;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

  void draw(UiDrawContext& context) override;

  // Setters for the enum settings; they throw ValueError for values outside the enum.
  FontStyle get_font_style() const { return fontStyle; }
  void set_font_style(FontStyle style);
  TextAnchor get_alignment() const { return alignment; }
  void set_alignment(TextAnchor anchor);
  HorizontalWrapMode get_horizontal_overflow() const { return horizontalOverflow; }
  void set_horizontal_overflow(HorizontalWrapMode mode);
  VerticalWrapMode get_vertical_overflow() const { return verticalOverflow; }
  void set_vertical_overflow(VerticalWrapMode mode);

  const std::string& get_text() const { return text; }
  void set_text(std::string t) { text = std::move(t); }
  const FontPtr& get_font() const { return font; }
  void set_font(FontPtr f) { font = std::move(f); }

  // The layout as it stands for the current rectangle (laid out now if needed).
  const LaidOutText& layout();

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
    std::vector<const Font*> fallbacks;  // a changed fallback list lays the text out again
    bool operator==(const Key&) const = default;
  };
  Key key_;
  bool laid_out_ = false;
  LaidOutText layout_;
};

}  // namespace gr
