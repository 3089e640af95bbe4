#pragma once
// Every libjpeg-turbo (TurboJPEG) function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_TURBOJPEG_FUNCTIONS(F, CUSTOM) \
  F(tjDecompress2, int, (tjhandle handle, const unsigned char* jpegBuf, unsigned long jpegSize, unsigned char* dstBuf, int width, int pitch, int height, int pixelFormat, int flags), (handle, jpegBuf, jpegSize, dstBuf, width, pitch, height, pixelFormat, flags)) \
  F(tjDecompressHeader3, int, (tjhandle handle, const unsigned char* jpegBuf, unsigned long jpegSize, int* width, int* height, int* jpegSubsamp, int* jpegColorspace), (handle, jpegBuf, jpegSize, width, height, jpegSubsamp, jpegColorspace)) \
  F(tjDestroy, int, (tjhandle handle), (handle)) \
  F(tjGetErrorStr2, char*, (tjhandle handle), (handle)) \
  F(tjInitDecompress, tjhandle, (void), ())
