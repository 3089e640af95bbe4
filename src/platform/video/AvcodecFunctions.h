#pragma once
// Every libavcodec function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_AVCODEC_FUNCTIONS(F, CUSTOM) \
  F(av_packet_alloc, AVPacket*, (void), ()) \
  F(av_packet_free, void, (AVPacket **pkt), (pkt)) \
  F(av_packet_rescale_ts, void, (AVPacket *pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst)) \
  F(av_packet_unref, void, (AVPacket *pkt), (pkt)) \
  F(avcodec_alloc_context3, AVCodecContext*, (const AVCodec *codec), (codec)) \
  F(avcodec_find_encoder_by_name, const AVCodec*, (const char *name), (name)) \
  F(avcodec_free_context, void, (AVCodecContext **avctx), (avctx)) \
  F(avcodec_open2, int, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options), (avctx, codec, options)) \
  F(avcodec_parameters_from_context, int, (AVCodecParameters *par, const AVCodecContext *codec), (par, codec)) \
  F(avcodec_parameters_to_context, int, (AVCodecContext *codec, const AVCodecParameters *par), (codec, par)) \
  F(avcodec_receive_frame, int, (AVCodecContext *avctx, AVFrame *frame), (avctx, frame)) \
  F(avcodec_receive_packet, int, (AVCodecContext *avctx, AVPacket *avpkt), (avctx, avpkt)) \
  F(avcodec_send_frame, int, (AVCodecContext *avctx, const AVFrame *frame), (avctx, frame)) \
  F(avcodec_send_packet, int, (AVCodecContext *avctx, const AVPacket *avpkt), (avctx, avpkt))
