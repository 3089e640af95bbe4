#pragma once
// Every libpng function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_PNG_FUNCTIONS(F, CUSTOM) \
  F(png_image_begin_read_from_memory, int, (png_imagep image, png_const_voidp memory, size_t size), (image, memory, size)) \
  F(png_image_finish_read, int, (png_imagep image, png_const_colorp background, void* buffer, png_int_32 row_stride, void* colormap), (image, background, buffer, row_stride, colormap)) \
  F(png_image_free, void, (png_imagep image), (image)) \
  F(png_image_write_to_memory, int, (png_imagep image, void* memory, png_alloc_size_t* PNG_RESTRICT memory_bytes, int convert_to_8_bit, const void* buffer, png_int_32 row_stride, const void* colormap), (image, memory, memory_bytes, convert_to_8_bit, buffer, row_stride, colormap))
