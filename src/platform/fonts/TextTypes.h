#pragma once
// Value types of text: font styles, the nine alignments of a label, overflow modes and the
// vertical metrics of a font at one size.
namespace gr {

// Synthesised from the font's regular outlines: bold thickens them, italic slants them.
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// Where the text block sits in its rectangle (the usual nine anchors, upper row first).
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

// Wrap: lines break at spaces (a word longer than the line breaks between characters).
// Overflow: lines only break at "\n" and may run past the rectangle.
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
// Truncate: lines that do not fit in the rectangle's height entirely are dropped (the first line
// is always kept). Overflow: every line is laid out.
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

// In pixels at one font size; `descender` is negative (below the baseline).
struct LineMetrics {
  float ascender = 0;
  float descender = 0;
  float line_height = 0;  // baseline to baseline
};

}  // namespace gr
