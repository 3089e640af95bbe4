#pragma once
// Every libavutil function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_AVUTIL_FUNCTIONS(F, CUSTOM) \
  F(av_buffer_create, AVBufferRef*, (uint8_t *data, size_t size, void (*free)(void *opaque, uint8_t *data), void *opaque, int flags), (data, size, free, opaque, flags)) \
  F(av_buffer_get_ref_count, int, (const AVBufferRef *buf), (buf)) \
  F(av_d2q, AVRational, (double d, int max), (d, max)) \
  F(av_dict_free, void, (AVDictionary **m), (m)) \
  F(av_dict_set, int, (AVDictionary **pm, const char *key, const char *value, int flags), (pm, key, value, flags)) \
  F(av_frame_alloc, AVFrame*, (void), ()) \
  F(av_frame_free, void, (AVFrame **frame), (frame)) \
  F(av_frame_get_buffer, int, (AVFrame *frame, int align), (frame, align)) \
  F(av_frame_unref, void, (AVFrame *frame), (frame)) \
  F(av_free, void, (void *ptr), (ptr)) \
  F(av_freep, void, (void *ptr), (ptr)) \
  F(av_get_packed_sample_fmt, enum AVSampleFormat, (enum AVSampleFormat sample_fmt), (sample_fmt)) \
  F(av_get_pix_fmt_name, const char*, (enum AVPixelFormat pix_fmt), (pix_fmt)) \
  F(av_log_format_line2, int, (void *ptr, int level, const char *fmt, va_list vl, char *line, int line_size, int *print_prefix), (ptr, level, fmt, vl, line, line_size, print_prefix)) \
  F(av_log_set_callback, void, (void (*callback)(void*, int, const char*, va_list)), (callback)) \
  F(av_malloc, void*, (size_t size), (size)) \
  F(av_opt_set, int, (void *obj, const char *name, const char *val, int search_flags), (obj, name, val, search_flags)) \
  F(av_opt_set_int, int, (void *obj, const char *name, int64_t val, int search_flags), (obj, name, val, search_flags)) \
  F(av_pix_fmt_desc_get, const AVPixFmtDescriptor*, (enum AVPixelFormat pix_fmt), (pix_fmt)) \
  F(av_sample_fmt_is_planar, int, (enum AVSampleFormat sample_fmt), (sample_fmt)) \
  F(av_strerror, int, (int errnum, char *errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))
