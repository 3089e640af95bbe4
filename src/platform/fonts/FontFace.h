#pragma once
// One font file opened twice over: as a FreeType face (glyph outlines, rasterising) and as a
// HarfBuzz face and font (shaping). Owns the file's bytes, which both read from memory, and is the
// RAII owner of FT_Face, hb_face_t and hb_font_t.
//
// Colour emoji fonts (bitmap strikes in colour, CBDT, such as Noto Color Emoji) open too: their
// glyphs come in the strike's size and the glyph atlas scales them to the size asked for.
//
// Dangers: FreeType faces keep one active pixel size; `set_pixel_size` switches it and every glyph
// load uses the size last set. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/fonts/FreeTypeLibrary.h"
#include "platform/fonts/TextTypes.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_face_t hb_face_t;
typedef struct hb_font_t hb_font_t;

namespace gr {

class FontFace {
 public:
  // Opens face 0 of a TrueType/OpenType file; fails naming the file and the reason.
  static Result<std::unique_ptr<FontFace>> open(const std::filesystem::path& file);
  // The same from a file's bytes held in memory (an entry of an asset bundle); messages start
  // with `what`, which names the source ("/x/fonts: the font \"fonts (2)\"").
  static Result<std::unique_ptr<FontFace>> from_bytes(std::vector<unsigned char> bytes, const std::string& what);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  FT_Face ft() const { return face_; }
  // The HarfBuzz font, scaled so positions come out in 26.6 pixels at `pixel_size`.
  hb_font_t* hb_font_at(int pixel_size);

  // Glyph index of a character, 0 when the font has none.
  std::uint32_t glyph_index(char32_t character) const;
  void set_pixel_size(int pixel_size);
  LineMetrics metrics(int pixel_size) const;
  std::string family() const;
  // True for a font of colour bitmap strikes (no outlines): glyphs load with FT_LOAD_COLOR as
  // BGRA pictures of strike_size() pixels per em.
  bool colour_bitmaps() const { return strike_size_ > 0; }
  int strike_size() const { return strike_size_; }

 private:
  FontFace() = default;
  std::shared_ptr<FreeTypeLibrary> library_;
  std::vector<unsigned char> bytes_;
  FT_Face face_ = nullptr;
  hb_face_t* hb_face_ = nullptr;
  hb_font_t* hb_font_ = nullptr;
  int active_size_ = 0;
  int strike_size_ = 0;  // pixels per em of the colour strike in use; 0 for outline fonts
};

}  // namespace gr
