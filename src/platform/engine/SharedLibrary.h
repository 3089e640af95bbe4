#pragma once
// A shared library opened on first use (dlopen) rather than by the dynamic loader at start-up, and
// the stubs that stand for its C functions.
//
// FFmpeg, SDL2 and libcurl bring about 170 shared libraries with them; loading and relocating
// those at every start would cost commands that never decode a video, open a window or go on the
// network (--version, encode-gif, record --gif) most of their start-up. So the executable does not
// link them: the folder that uses a library defines one stub per C function it calls, which looks
// the real function up the first time it is called.
//
//   SharedLibrary& curl_library() { static SharedLibrary library(GR_SONAME_CURL, "web requests"); return library; }
//   GR_LAZY_FUNCTION(curl_library(), CURL*, curl_easy_init, (void), ())
//   ...
//   if (auto loaded = curl_library().load(); !loaded) return loaded.take_error();  // the entry point
//
// The soname (GR_SONAME_CURL = "libcurl.so.4") is read by the build from the very library the
// headers belong to (gr_load_on_first_use in cmake/Glyphreel.cmake). A library is never closed.
//
// The rule: every entry point that first needs a library (recorder creation, opening a video,
// starting the transfer thread, opening the window) calls `load()` and turns its failure into its
// own error, so no stub runs without the library. A stub that still finds it missing is an
// internal fault: it prints which library and function and aborts.
#include <mutex>
#include <string>

#include "platform/engine/Result.h"

namespace gr {

class SharedLibrary {
 public:
  // `soname`: the name the dynamic loader looks for ("libavcodec.so.59"); `needed_for`: what the
  // app cannot do without it, for the error message ("MP4 recording and video files"):
  // "cannot load libavcodec.so.59 (needed for MP4 recording and video files): <reason>; ...".
  SharedLibrary(std::string soname, std::string needed_for);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  const std::string& soname() const { return soname_; }

  // Opens the library the first time (thread-safe); every later call gives the same outcome. The
  // error names the library, what needs it, and the loader's reason.
  Result<void> load();

  // The address of the symbol `name` of the library, loading it first. A library that cannot be
  // loaded or lacks the symbol is an internal fault (see above): message on stderr, then abort.
  void* symbol(const char* name);

  // Whether the library is in the process already, loaded by anyone (for checks and tests).
  bool in_process() const;

 private:
  std::string soname_;
  std::string needed_for_;
  std::once_flag once_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace gr

// Defines the C function `name` as a stub that calls the function of that name in `library` (an
// expression giving a SharedLibrary&), looked up on its first call. The library's header must be
// included: it declares `name`, so the compiler checks `result` and `parameters` against it, and
// callers stay unchanged. `arguments` lists the parameter names in order.
//
// The stub is hidden (the assembler directive works even where the header declares the function
// with default visibility, as SDL's does): an executable that also links the library for itself
// (a test) does not export the stub, so the library's own calls among its parts (libavcodec calling
// libavutil's av_frame_alloc) never bind to it.
#define GR_LAZY_FUNCTION(library, result, name, parameters, arguments)                                     \
  asm(".hidden " #name);                                                                                   \
  extern "C" result name parameters {                                                                      \
    static const auto real = reinterpret_cast<decltype(&name)>((library).symbol(#name));                  \
    return real arguments;                                                                                 \
  }
