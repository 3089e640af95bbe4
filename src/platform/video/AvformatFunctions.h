#pragma once
// Every libavformat function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_AVFORMAT_FUNCTIONS(F, CUSTOM) \
  F(av_find_best_stream, int, (AVFormatContext *ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec **decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags)) \
  F(av_find_input_format, const AVInputFormat*, (const char *short_name), (short_name)) \
  F(av_interleaved_write_frame, int, (AVFormatContext *s, AVPacket *pkt), (s, pkt)) \
  F(av_read_frame, int, (AVFormatContext *s, AVPacket *pkt), (s, pkt)) \
  F(av_write_trailer, int, (AVFormatContext *s), (s)) \
  F(avformat_alloc_context, AVFormatContext*, (void), ()) \
  F(avformat_alloc_output_context2, int, (AVFormatContext **ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename), (ctx, oformat, format_name, filename)) \
  F(avformat_close_input, void, (AVFormatContext **s), (s)) \
  F(avformat_find_stream_info, int, (AVFormatContext *ic, AVDictionary **options), (ic, options)) \
  F(avformat_free_context, void, (AVFormatContext *s), (s)) \
  F(avformat_new_stream, AVStream*, (AVFormatContext *s, const AVCodec *c), (s, c)) \
  F(avformat_open_input, int, (AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options), (ps, url, fmt, options)) \
  F(avformat_write_header, int, (AVFormatContext *s, AVDictionary **options), (s, options)) \
  F(avio_alloc_context, AVIOContext*, (unsigned char *buffer, int buffer_size, int write_flag, void *opaque, int (*read_packet)(void *opaque, uint8_t *buf, int buf_size), int (*write_packet)(void *opaque, uint8_t *buf, int buf_size), int64_t (*seek)(void *opaque, int64_t offset, int whence)), (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek)) \
  F(avio_closep, int, (AVIOContext **s), (s)) \
  F(avio_context_free, void, (AVIOContext **s), (s)) \
  F(avio_open, int, (AVIOContext **s, const char *url, int flags), (s, url, flags))
