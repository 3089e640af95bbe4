#pragma once
// Every libswscale function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_SWSCALE_FUNCTIONS(F, CUSTOM) \
  F(sws_alloc_context, struct SwsContext*, (void), ()) \
  F(sws_freeContext, void, (struct SwsContext *swsContext), (swsContext)) \
  F(sws_getCoefficients, const int*, (int colorspace), (colorspace)) \
  F(sws_init_context, int, (struct SwsContext *sws_context, SwsFilter *srcFilter, SwsFilter *dstFilter), (sws_context, srcFilter, dstFilter)) \
  F(sws_scale, int, (struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride)) \
  F(sws_scale_frame, int, (struct SwsContext *c, AVFrame *dst, const AVFrame *src), (c, dst, src)) \
  F(sws_setColorspaceDetails, int, (struct SwsContext *c, const int inv_table[4], int srcRange, const int table[4], int dstRange, int brightness, int contrast, int saturation), (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation))
