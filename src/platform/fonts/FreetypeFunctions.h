#pragma once
// Every FreeType function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_FREETYPE_FUNCTIONS(F, CUSTOM) \
  F(FT_Done_Face, FT_Error, (FT_Face face), (face)) \
  F(FT_Done_FreeType, FT_Error, (FT_Library library), (library)) \
  F(FT_Error_String, const char*, (FT_Error error_code), (error_code)) \
  F(FT_Get_Char_Index, FT_UInt, (FT_Face face, FT_ULong charcode), (face, charcode)) \
  F(FT_Init_FreeType, FT_Error, (FT_Library *alibrary), (alibrary)) \
  F(FT_Load_Glyph, FT_Error, (FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags), (face, glyph_index, load_flags)) \
  F(FT_New_Memory_Face, FT_Error, (FT_Library library, const FT_Byte* file_base, FT_Long file_size, FT_Long face_index, FT_Face *aface), (library, file_base, file_size, face_index, aface)) \
  F(FT_Outline_Embolden, FT_Error, (FT_Outline* outline, FT_Pos strength), (outline, strength)) \
  F(FT_Outline_Transform, void, (const FT_Outline* outline, const FT_Matrix* matrix), (outline, matrix)) \
  F(FT_Render_Glyph, FT_Error, (FT_GlyphSlot slot, FT_Render_Mode render_mode), (slot, render_mode)) \
  F(FT_New_Face, FT_Error, (FT_Library library, const char* filepathname, FT_Long face_index, FT_Face *aface), (library, filepathname, face_index, aface)) \
  F(FT_Select_Size, FT_Error, (FT_Face face, FT_Int strike_index), (face, strike_index)) \
  F(FT_Select_Charmap, FT_Error, (FT_Face face, FT_Encoding encoding), (face, encoding)) \
  F(FT_Set_Pixel_Sizes, FT_Error, (FT_Face face, FT_UInt pixel_width, FT_UInt pixel_height), (face, pixel_width, pixel_height))
