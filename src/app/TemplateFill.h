#pragma once
// What `glyphreel make` changes in a template's composition: the lines in its slots (in order;
// every item of a slot shows its line; a slot left without a line, or given an empty one, is taken out), the font and colour of those lines, the background,
// and the shape. Each filled slot's text is then fitted to the slot's frame (fit_text).
#include <optional>
#include <string>
#include <vector>

#include "editor/Composition.h"

namespace gr::app {

struct TemplateFill {
  std::vector<std::string> lines;
  FontPtr font;                      // null: the template's own
  std::optional<Color> colour;       // the lines' colour (each item keeping its own opacity); none: the template's own
  std::optional<Color> background;   // none: the template's own
  // The shape to record in; none: the template's own. A layout made for another shape is mapped
  // onto it, positions and sizes scaled by the ratio of the canvases in each direction (landscape
  // to square narrows it; to story it is narrowed and stretched), and the lines fitted again.
  std::optional<Aspect> aspect;

  // Throws std::invalid_argument when there are more lines than slots.
  void apply(Composition& composition) const;
};

// The smallest size fit_text shrinks a label to; a text that does not fit even so overflows its
// frame (it is never cut).
inline constexpr int kSmallestFittedSize = 12;

// Makes a text item's text fit its frame without cutting any of it: lines too wide are wrapped at
// spaces, and while the text is still wider or taller than the frame its font size is lowered
// (down to kSmallestFittedSize). A text that already fits is left as it is.
void fit_text(ComposedItem& item);

}  // namespace gr::app
