/*
 * Opens a font from bytes held in memory for both FreeType and HarfBuzz, and answers glyph, size
 * and metric questions about it. The object is built step by step in from_bytes; a failure at any
 * step returns early, and the destructor frees what had been opened by then. A font without
 * outlines gets one fixed strike selected at opening, which turns later size changes into no-ops.
 */
#include "platform/fonts/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "platform/engine/InputFile.h"
#include "platform/render/RenderValues.h"

namespace gr {

namespace {
std::string ft_message(FT_Error err) {
  const char* s = FT_Error_String(err);
  return s ? std::string(s) : "FreeType error " + std::to_string(err);
}
}  // namespace

Result<std::unique_ptr<FontFace>> FontFace::open(const std::filesystem::path& file) {
  const Result<std::string> input = read_input_file(file, "font file");
  if (!input) return input.take_error();
  const std::string& bytes = input.value();
  return from_bytes(std::vector<unsigned char>(bytes.begin(), bytes.end()), file.string());
}

Result<std::unique_ptr<FontFace>> FontFace::from_bytes(std::vector<unsigned char> bytes, const std::string& what) {
  using Opened = Result<std::unique_ptr<FontFace>>;
  std::unique_ptr<FontFace> f(new FontFace());
  // Neither library copies the bytes, so they move into the object before anything opens them and
  // must not change or be reallocated while it lives.
  f->bytes_ = std::move(bytes);
  if (f->bytes_.empty()) return Opened::failure(what + ": the font file is empty");
  // Every FreeType, HarfBuzz and FriBidi call works on an open font: the libraries load here.
  Result<std::shared_ptr<FreeTypeLibrary>> library = FreeTypeLibrary::shared();
  if (!library) return Opened::failure(what + ": " + library.error());
  // Held so that the library outlives the face: the destructor's body calls FT_Done_Face before
  // this member lets go.
  f->library_ = std::move(library).value();
  if (const FT_Error err = FT_New_Memory_Face(f->library_->handle(), f->bytes_.data(),
                                              static_cast<FT_Long>(f->bytes_.size()), 0, &f->face_);
      err != 0) {
    // Keeps the destructor from passing a face that never opened to FT_Done_Face.
    f->face_ = nullptr;
    // No format recognised, or too short to hold the tables of one: not a font at all (a
    // damaged font gives other errors, reported below).
    if (err == FT_Err_Unknown_File_Format || err == FT_Err_Invalid_File_Format ||
        err == FT_Err_Invalid_Stream_Operation)
      return Opened::failure(what + ": not a font file (FreeType knows no font format in it); give a "
                             "TrueType or OpenType font (.ttf, .otf, .ttc)");
    return Opened::failure(what + ": cannot read the font: " + ft_message(err) + " (is it a TrueType or OpenType font?)");
  }
  if (!FT_IS_SCALABLE(f->face_)) {
    if (!FT_HAS_COLOR(f->face_) || f->face_->num_fixed_sizes <= 0)
      return Opened::failure(what + ": holds a bitmap font; only outline fonts and colour emoji fonts can be scaled");
    // The largest strike: scaled down to the sizes asked for, it loses the least.
    int best = 0;
    for (int i = 1; i < f->face_->num_fixed_sizes; ++i)
      if (f->face_->available_sizes[i].y_ppem > f->face_->available_sizes[best].y_ppem) best = i;
    if (const FT_Error err = FT_Select_Size(f->face_, best); err != 0)
      return Opened::failure(what + ": cannot use the colour strike: " + ft_message(err));
    // The strike's y_ppem is in 26.6 fixed point, so adding 32 and dividing by 64 rounds to whole
    // pixels: 6976 gives 109.
    f->strike_size_ = static_cast<int>((f->face_->available_sizes[best].y_ppem + 32) / 64);
    if (f->strike_size_ <= 0) return Opened::failure(what + ": the colour strike has no size");
  }
  if (FT_Select_Charmap(f->face_, FT_ENCODING_UNICODE) != 0)
    return Opened::failure(what + ": the font has no Unicode character map");
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(f->bytes_.data()),
                                   static_cast<unsigned>(f->bytes_.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  f->hb_face_ = hb_face_create(blob, 0);
  // Drops only this function's reference; the HarfBuzz face keeps its own to the blob.
  hb_blob_destroy(blob);
  f->hb_font_ = hb_font_create(f->hb_face_);
  return f;
}

FontFace::~FontFace() {
  if (hb_font_) hb_font_destroy(hb_font_);
  if (hb_face_) hb_face_destroy(hb_face_);
  if (face_) FT_Done_Face(face_);
}

hb_font_t* FontFace::hb_font_at(int pixel_size) {
  // Scales are in 1/64 pixel: 20 pixels give 1280. The one font object is rescaled in place, so a
  // pointer from an earlier call takes on the new size as well.
  hb_font_set_scale(hb_font_, pixel_size * 64, pixel_size * 64);
  return hb_font_;
}

std::uint32_t FontFace::glyph_index(char32_t c) const { return FT_Get_Char_Index(face_, static_cast<FT_ULong>(c)); }

void FontFace::set_pixel_size(int pixel_size) {
  if (pixel_size == active_size_ || colour_bitmaps()) return;  // a colour strike stays selected
  FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixel_size));
  active_size_ = pixel_size;
}

LineMetrics FontFace::metrics(int pixel_size) const {
  // Turns font units into pixels: with 2048 units per em, an ascender of 1536 at 32 pixels gives
  // 24.
  const float scale = static_cast<float>(pixel_size) / static_cast<float>(face_->units_per_EM);
  LineMetrics m;
  m.ascender = face_->ascender * scale;
  m.descender = face_->descender * scale;
  m.line_height = face_->height * scale;
  // The descender is normally negative, so subtracting it adds the depth below the baseline: 24
  // and -6 give 30.
  if (m.line_height <= 0) m.line_height = m.ascender - m.descender;
  return m;
}

std::string FontFace::family() const { return face_->family_name ? face_->family_name : ""; }

}  // namespace gr
