#pragma once
// FFmpeg's error codes as text, and FFmpeg's own log routed into the engine log.
//
// FFmpeg prints to standard error by default, from every thread, including libx264's statistics.
// `route_ffmpeg_log()` (idempotent, thread-safe) replaces that, for the whole process, with one
// that forwards FFmpeg's warnings and errors to the engine log as "FFmpeg: ..." warnings and drops
// everything chattier. ffmpeg::load() (FfmpegLibraries.h) calls it once FFmpeg is loaded.
#include <string>

namespace gr::ffmpeg {

// "No such file or directory", "Invalid data found when processing input", ...
std::string error_text(int code);

void route_ffmpeg_log();

}  // namespace gr::ffmpeg
