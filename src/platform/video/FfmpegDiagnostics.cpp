/*
 * Turns FFmpeg error codes into text and joins the pieces of FFmpeg's log output into whole lines
 * for the engine log.
 */
#include "platform/video/FfmpegDiagnostics.h"

#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include "platform/engine/Log.h"

namespace gr::ffmpeg {
namespace {

void forward_to_engine_log(void* context, int level, const char* format, va_list args) {
  // FFmpeg's levels grow with chattiness, so a larger number is less severe.
  if (level > AV_LOG_WARNING) return;
  // FFmpeg may build one line from several calls; keep the pieces per thread until the newline.
  thread_local int print_prefix = 1;
  thread_local std::string pending;
  char piece[1024];
  av_log_format_line2(context, level, format, args, piece, sizeof piece, &print_prefix);
  pending += piece;
  if (!pending.empty() && pending.back() == '\n') {
    // The newline is dropped, and a line holding nothing else is not logged.
    pending.pop_back();
    if (!pending.empty()) Log::warning("FFmpeg: " + pending);
    pending.clear();
  }
}

}  // namespace

std::string error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  // A negative result means FFmpeg has no description for the code, so the number is reported.
  if (av_strerror(code, text, sizeof text) < 0) return "FFmpeg error " + std::to_string(code);
  return text;
}

void route_ffmpeg_log() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(forward_to_engine_log); });
}

}  // namespace gr::ffmpeg
