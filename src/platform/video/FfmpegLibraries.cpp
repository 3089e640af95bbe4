#include "platform/video/FfmpegLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

#include "platform/video/FfmpegDiagnostics.h"

namespace gr::ffmpeg {
namespace {

constexpr const char* kNeededFor = "MP4 recording and video files";

SharedLibrary& avutil() {
  static SharedLibrary library(GR_SONAME_AVUTIL, kNeededFor);
  return library;
}
SharedLibrary& avcodec() {
  static SharedLibrary library(GR_SONAME_AVCODEC, kNeededFor);
  return library;
}
SharedLibrary& avformat() {
  static SharedLibrary library(GR_SONAME_AVFORMAT, kNeededFor);
  return library;
}
SharedLibrary& swscale() {
  static SharedLibrary library(GR_SONAME_SWSCALE, kNeededFor);
  return library;
}

}  // namespace

const std::array<SharedLibrary*, 4>& libraries() {
  static const std::array<SharedLibrary*, 4> all{&avutil(), &avcodec(), &avformat(), &swscale()};
  return all;
}

Result<void> load() {
  for (SharedLibrary* library : libraries())
    if (auto loaded = library->load(); !loaded) return loaded;
  route_ffmpeg_log();
  return Result<void>::success();
}

}  // namespace gr::ffmpeg

// Every FFmpeg function the media classes call, by the library that defines it.
// libavutil
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), AVBufferRef*, av_buffer_create, (uint8_t *data, size_t size, void (*free)(void *opaque, uint8_t *data), void *opaque, int flags), (data, size, free, opaque, flags))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), int, av_buffer_get_ref_count, (const AVBufferRef *buf), (buf))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), AVRational, av_d2q, (double d, int max), (d, max))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), void, av_dict_free, (AVDictionary **m), (m))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), int, av_dict_set, (AVDictionary **pm, const char *key, const char *value, int flags), (pm, key, value, flags))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), AVFrame*, av_frame_alloc, (void), ())
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), void, av_frame_free, (AVFrame **frame), (frame))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), int, av_frame_get_buffer, (AVFrame *frame, int align), (frame, align))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), void, av_frame_unref, (AVFrame *frame), (frame))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), void, av_free, (void *ptr), (ptr))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), void, av_freep, (void *ptr), (ptr))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), enum AVSampleFormat, av_get_packed_sample_fmt, (enum AVSampleFormat sample_fmt), (sample_fmt))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), const char*, av_get_pix_fmt_name, (enum AVPixelFormat pix_fmt), (pix_fmt))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), int, av_log_format_line2, (void *ptr, int level, const char *fmt, va_list vl, char *line, int line_size, int *print_prefix), (ptr, level, fmt, vl, line, line_size, print_prefix))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), void, av_log_set_callback, (void (*callback)(void*, int, const char*, va_list)), (callback))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), void*, av_malloc, (size_t size), (size))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), int, av_opt_set, (void *obj, const char *name, const char *val, int search_flags), (obj, name, val, search_flags))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), int, av_opt_set_int, (void *obj, const char *name, int64_t val, int search_flags), (obj, name, val, search_flags))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), const AVPixFmtDescriptor*, av_pix_fmt_desc_get, (enum AVPixelFormat pix_fmt), (pix_fmt))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), int, av_sample_fmt_is_planar, (enum AVSampleFormat sample_fmt), (sample_fmt))
GR_LAZY_FUNCTION(gr::ffmpeg::avutil(), int, av_strerror, (int errnum, char *errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))

// libavcodec
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), AVPacket*, av_packet_alloc, (void), ())
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), void, av_packet_free, (AVPacket **pkt), (pkt))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), void, av_packet_rescale_ts, (AVPacket *pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), void, av_packet_unref, (AVPacket *pkt), (pkt))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), AVCodecContext*, avcodec_alloc_context3, (const AVCodec *codec), (codec))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), const AVCodec*, avcodec_find_encoder_by_name, (const char *name), (name))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), void, avcodec_free_context, (AVCodecContext **avctx), (avctx))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), int, avcodec_open2, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options), (avctx, codec, options))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), int, avcodec_parameters_from_context, (AVCodecParameters *par, const AVCodecContext *codec), (par, codec))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), int, avcodec_parameters_to_context, (AVCodecContext *codec, const AVCodecParameters *par), (codec, par))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), int, avcodec_receive_frame, (AVCodecContext *avctx, AVFrame *frame), (avctx, frame))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), int, avcodec_receive_packet, (AVCodecContext *avctx, AVPacket *avpkt), (avctx, avpkt))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), int, avcodec_send_frame, (AVCodecContext *avctx, const AVFrame *frame), (avctx, frame))
GR_LAZY_FUNCTION(gr::ffmpeg::avcodec(), int, avcodec_send_packet, (AVCodecContext *avctx, const AVPacket *avpkt), (avctx, avpkt))

// libavformat
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), int, av_find_best_stream, (AVFormatContext *ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec **decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), const AVInputFormat*, av_find_input_format, (const char *short_name), (short_name))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), int, av_interleaved_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), int, av_read_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), int, av_write_trailer, (AVFormatContext *s), (s))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), AVFormatContext*, avformat_alloc_context, (void), ())
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), int, avformat_alloc_output_context2, (AVFormatContext **ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename), (ctx, oformat, format_name, filename))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), void, avformat_close_input, (AVFormatContext **s), (s))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), int, avformat_find_stream_info, (AVFormatContext *ic, AVDictionary **options), (ic, options))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), void, avformat_free_context, (AVFormatContext *s), (s))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), AVStream*, avformat_new_stream, (AVFormatContext *s, const AVCodec *c), (s, c))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), int, avformat_open_input, (AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options), (ps, url, fmt, options))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), int, avformat_write_header, (AVFormatContext *s, AVDictionary **options), (s, options))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), AVIOContext*, avio_alloc_context, (unsigned char *buffer, int buffer_size, int write_flag, void *opaque, int (*read_packet)(void *opaque, uint8_t *buf, int buf_size), int (*write_packet)(void *opaque, uint8_t *buf, int buf_size), int64_t (*seek)(void *opaque, int64_t offset, int whence)), (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), int, avio_closep, (AVIOContext **s), (s))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), void, avio_context_free, (AVIOContext **s), (s))
GR_LAZY_FUNCTION(gr::ffmpeg::avformat(), int, avio_open, (AVIOContext **s, const char *url, int flags), (s, url, flags))

// libswscale
GR_LAZY_FUNCTION(gr::ffmpeg::swscale(), struct SwsContext*, sws_alloc_context, (void), ())
GR_LAZY_FUNCTION(gr::ffmpeg::swscale(), void, sws_freeContext, (struct SwsContext *swsContext), (swsContext))
GR_LAZY_FUNCTION(gr::ffmpeg::swscale(), const int*, sws_getCoefficients, (int colorspace), (colorspace))
GR_LAZY_FUNCTION(gr::ffmpeg::swscale(), int, sws_init_context, (struct SwsContext *sws_context, SwsFilter *srcFilter, SwsFilter *dstFilter), (sws_context, srcFilter, dstFilter))
GR_LAZY_FUNCTION(gr::ffmpeg::swscale(), int, sws_scale, (struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
GR_LAZY_FUNCTION(gr::ffmpeg::swscale(), int, sws_scale_frame, (struct SwsContext *c, AVFrame *dst, const AVFrame *src), (c, dst, src))
GR_LAZY_FUNCTION(gr::ffmpeg::swscale(), int, sws_setColorspaceDetails, (struct SwsContext *c, const int inv_table[4], int srcRange, const int table[4], int dstRange, int brightness, int contrast, int saturation), (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation))
