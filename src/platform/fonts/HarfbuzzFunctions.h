#pragma once
// Every HarfBuzz function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_HARFBUZZ_FUNCTIONS(F, CUSTOM) \
  F(hb_blob_create, hb_blob_t*, (const char *data, unsigned int length, hb_memory_mode_t mode, void *user_data, hb_destroy_func_t destroy), (data, length, mode, user_data, destroy)) \
  F(hb_blob_destroy, void, (hb_blob_t *blob), (blob)) \
  F(hb_buffer_add_utf8, void, (hb_buffer_t *buffer, const char *text, int text_length, unsigned int item_offset, int item_length), (buffer, text, text_length, item_offset, item_length)) \
  F(hb_buffer_clear_contents, void, (hb_buffer_t *buffer), (buffer)) \
  F(hb_buffer_create, hb_buffer_t*, (void), ()) \
  F(hb_buffer_destroy, void, (hb_buffer_t *buffer), (buffer)) \
  F(hb_buffer_get_glyph_infos, hb_glyph_info_t*, (hb_buffer_t *buffer, unsigned int *length), (buffer, length)) \
  F(hb_buffer_get_glyph_positions, hb_glyph_position_t*, (hb_buffer_t *buffer, unsigned int *length), (buffer, length)) \
  F(hb_buffer_set_direction, void, (hb_buffer_t *buffer, hb_direction_t direction), (buffer, direction)) \
  F(hb_buffer_set_language, void, (hb_buffer_t *buffer, hb_language_t language), (buffer, language)) \
  F(hb_buffer_set_script, void, (hb_buffer_t *buffer, hb_script_t script), (buffer, script)) \
  F(hb_face_create, hb_face_t*, (hb_blob_t *blob, unsigned int index), (blob, index)) \
  F(hb_face_destroy, void, (hb_face_t *face), (face)) \
  F(hb_font_create, hb_font_t*, (hb_face_t *face), (face)) \
  F(hb_font_destroy, void, (hb_font_t *font), (font)) \
  F(hb_font_set_scale, void, (hb_font_t *font, int x_scale, int y_scale), (font, x_scale, y_scale)) \
  F(hb_language_get_default, hb_language_t, (void), ()) \
  F(hb_shape, void, (hb_font_t *font, hb_buffer_t *buffer, const hb_feature_t *features, unsigned int num_features), (font, buffer, features, num_features)) \
  F(hb_unicode_funcs_get_default, hb_unicode_funcs_t*, (void), ()) \
  F(hb_unicode_script, hb_script_t, (hb_unicode_funcs_t *ufuncs, hb_codepoint_t unicode), (ufuncs, unicode))
