#include "platform/fonts/TextLibraries.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fribidi.h>
#include <hb.h>

namespace gr::text_libraries {
namespace {

constexpr const char* kNeededFor = "drawing text";

SharedLibrary& freetype() {
  static SharedLibrary library(GR_SONAME_FREETYPE, kNeededFor);
  return library;
}
SharedLibrary& harfbuzz() {
  static SharedLibrary library(GR_SONAME_HARFBUZZ, kNeededFor);
  return library;
}
SharedLibrary& fribidi() {
  static SharedLibrary library(GR_SONAME_FRIBIDI, kNeededFor);
  return library;
}

}  // namespace

const std::array<SharedLibrary*, 3>& libraries() {
  static const std::array<SharedLibrary*, 3> all{&freetype(), &harfbuzz(), &fribidi()};
  return all;
}

Result<void> load() {
  for (SharedLibrary* library : libraries())
    if (auto loaded = library->load(); !loaded) return loaded;
  return Result<void>::success();
}

}  // namespace gr::text_libraries

using gr::text_libraries::freetype;
using gr::text_libraries::fribidi;
using gr::text_libraries::harfbuzz;

// Every FreeType function the text classes call.
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_Done_Face, (FT_Face face), (face))
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_Done_FreeType, (FT_Library library), (library))
GR_LAZY_FUNCTION(freetype(), const char*, FT_Error_String, (FT_Error error_code), (error_code))
GR_LAZY_FUNCTION(freetype(), FT_UInt, FT_Get_Char_Index, (FT_Face face, FT_ULong charcode), (face, charcode))
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_Init_FreeType, (FT_Library *alibrary), (alibrary))
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags), (face, glyph_index, load_flags))
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_New_Memory_Face, (FT_Library library, const FT_Byte* file_base, FT_Long file_size, FT_Long face_index, FT_Face *aface), (library, file_base, file_size, face_index, aface))
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_Outline_Embolden, (FT_Outline* outline, FT_Pos strength), (outline, strength))
GR_LAZY_FUNCTION(freetype(), void, FT_Outline_Transform, (const FT_Outline* outline, const FT_Matrix* matrix), (outline, matrix))
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode render_mode), (slot, render_mode))
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_New_Face, (FT_Library library, const char* filepathname, FT_Long face_index, FT_Face *aface), (library, filepathname, face_index, aface))
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_Select_Size, (FT_Face face, FT_Int strike_index), (face, strike_index))
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_Select_Charmap, (FT_Face face, FT_Encoding encoding), (face, encoding))
GR_LAZY_FUNCTION(freetype(), FT_Error, FT_Set_Pixel_Sizes, (FT_Face face, FT_UInt pixel_width, FT_UInt pixel_height), (face, pixel_width, pixel_height))

// Every HarfBuzz function.
GR_LAZY_FUNCTION(harfbuzz(), hb_blob_t*, hb_blob_create, (const char *data, unsigned int length, hb_memory_mode_t mode, void *user_data, hb_destroy_func_t destroy), (data, length, mode, user_data, destroy))
GR_LAZY_FUNCTION(harfbuzz(), void, hb_blob_destroy, (hb_blob_t *blob), (blob))
GR_LAZY_FUNCTION(harfbuzz(), void, hb_buffer_add_utf8, (hb_buffer_t *buffer, const char *text, int text_length, unsigned int item_offset, int item_length), (buffer, text, text_length, item_offset, item_length))
GR_LAZY_FUNCTION(harfbuzz(), void, hb_buffer_clear_contents, (hb_buffer_t *buffer), (buffer))
GR_LAZY_FUNCTION(harfbuzz(), hb_buffer_t*, hb_buffer_create, (void), ())
GR_LAZY_FUNCTION(harfbuzz(), void, hb_buffer_destroy, (hb_buffer_t *buffer), (buffer))
GR_LAZY_FUNCTION(harfbuzz(), hb_glyph_info_t*, hb_buffer_get_glyph_infos, (hb_buffer_t *buffer, unsigned int *length), (buffer, length))
GR_LAZY_FUNCTION(harfbuzz(), hb_glyph_position_t*, hb_buffer_get_glyph_positions, (hb_buffer_t *buffer, unsigned int *length), (buffer, length))
GR_LAZY_FUNCTION(harfbuzz(), void, hb_buffer_set_direction, (hb_buffer_t *buffer, hb_direction_t direction), (buffer, direction))
GR_LAZY_FUNCTION(harfbuzz(), void, hb_buffer_set_language, (hb_buffer_t *buffer, hb_language_t language), (buffer, language))
GR_LAZY_FUNCTION(harfbuzz(), void, hb_buffer_set_script, (hb_buffer_t *buffer, hb_script_t script), (buffer, script))
GR_LAZY_FUNCTION(harfbuzz(), hb_face_t*, hb_face_create, (hb_blob_t *blob, unsigned int index), (blob, index))
GR_LAZY_FUNCTION(harfbuzz(), void, hb_face_destroy, (hb_face_t *face), (face))
GR_LAZY_FUNCTION(harfbuzz(), hb_font_t*, hb_font_create, (hb_face_t *face), (face))
GR_LAZY_FUNCTION(harfbuzz(), void, hb_font_destroy, (hb_font_t *font), (font))
GR_LAZY_FUNCTION(harfbuzz(), void, hb_font_set_scale, (hb_font_t *font, int x_scale, int y_scale), (font, x_scale, y_scale))
GR_LAZY_FUNCTION(harfbuzz(), hb_language_t, hb_language_get_default, (void), ())
GR_LAZY_FUNCTION(harfbuzz(), void, hb_shape, (hb_font_t *font, hb_buffer_t *buffer, const hb_feature_t *features, unsigned int num_features), (font, buffer, features, num_features))
GR_LAZY_FUNCTION(harfbuzz(), hb_unicode_funcs_t*, hb_unicode_funcs_get_default, (void), ())
GR_LAZY_FUNCTION(harfbuzz(), hb_script_t, hb_unicode_script, (hb_unicode_funcs_t *ufuncs, hb_codepoint_t unicode), (ufuncs, unicode))

// Every FriBidi function.
GR_LAZY_FUNCTION(fribidi(), void, fribidi_get_bidi_types, (const FriBidiChar *str, const FriBidiStrIndex len, FriBidiCharType *btypes), (str, len, btypes))
GR_LAZY_FUNCTION(fribidi(), void, fribidi_get_bracket_types, (const FriBidiChar *str, const FriBidiStrIndex len, const FriBidiCharType *types, FriBidiBracketType *btypes), (str, len, types, btypes))
GR_LAZY_FUNCTION(fribidi(), FriBidiLevel, fribidi_get_par_embedding_levels_ex, (const FriBidiCharType *bidi_types, const FriBidiBracketType *bracket_types, const FriBidiStrIndex len, FriBidiParType *pbase_dir, FriBidiLevel *embedding_levels), (bidi_types, bracket_types, len, pbase_dir, embedding_levels))
