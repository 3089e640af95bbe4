#pragma once
// A shared library opened on first use (dlopen) rather than by the dynamic loader at start-up, the
// table of the C functions the code calls in it, and the stubs that stand for those functions.
//
// FFmpeg, SDL2 and libcurl bring about 170 shared libraries with them; loading and relocating
// those at every start would cost commands that never decode a video, open a window or go on the
// network (--version, encode-gif, record --gif) most of their start-up. So the executable does not
// link them. Instead each library has one list of the functions the code calls, an X-macro in a
// header of its folder (CurlFunctions.h):
//
//   #define GR_CURL_FUNCTIONS(F, CUSTOM)  (each line but the last ends in a backslash)
//     F(curl_easy_init, CURL*, (void), ())
//     F(curl_easy_cleanup, void, (CURL * curl), (curl))
//     CUSTOM(curl_easy_setopt)   -- a stub written by hand (a variadic function)
//
// and its .cpp expands the list into the table and the stubs:
//
//   #include "CurlFunctions.versions.h"   // generated at configure time (gr_library_functions)
//   GR_LIBRARY_FUNCTIONS(GR_CURL_FUNCTIONS, gr::curl::library())
//   SharedLibrary& library() {
//     static SharedLibrary library(GR_SONAME_CURL, GR_PACKAGE_CURL, "web requests",
//                                  GR_LIBRARY_TABLE(GR_CURL_FUNCTIONS));
//     return library;
//   }
//
// `load()` opens the library and looks up the whole table at once, each function at the symbol
// version the build's library gives it (what a normal link would record and the dynamic loader
// would insist on): a library of the right soname that lacks one of them, or has it only at
// another version, is refused there, naming the library, the function and the Debian package,
// instead of stopping the program when the function is first called. The soname, package and
// versions are read by the build from the very library the headers belong to
// (gr_load_on_first_use, gr_library_functions in cmake/Glyphreel.cmake). A library is never closed.
//
// The rule: every entry point that first needs a library (recorder creation, opening a video, a
// conversion, starting the transfer thread, opening the window, opening a font, a picture, a
// store, a bundle, a digest) calls `load()` and turns its failure into its own error, so no stub
// runs without the library. A stub called before that loads the library itself (a test that links
// the library and calls a listed function of it); when the library cannot be loaded there, the
// entry point that should have refused was missed, a fault of ours, and the stub throws
// std::logic_error naming the function and the reason instead of calling through null: the
// command or the engine's error guard that catches it reports it, and the process goes on. A C
// function has no failure value every caller would understand (a null error text would crash the
// caller that prints it), so the stubs do not return one. Where nothing can catch (a stub called
// in a destructor or in a library's callback) the throw ends the process; those stubs only ever
// get objects the library made, so their library is loaded by then.
#include <atomic>
#include <mutex>
#include <span>
#include <string>

#include "platform/engine/Result.h"

namespace gr {

// One function of a library's table: its name, the symbol version to bind (nullptr for a library
// without symbol versions), and where `load()` stores its address.
struct LibraryFunction {
  const char* name;
  const char* version;
  std::atomic<void*>* address;
};

class SharedLibrary {
 public:
  // `soname`: the name the dynamic loader looks for ("libavcodec.so.59"); `package`: the Debian
  // package that provides it ("libavcodec59"); `needed_for`: what the app cannot do without it
  // ("MP4 recording and video files"); `functions`: the table `load()` fills.
  SharedLibrary(std::string soname, std::string package, std::string needed_for,
                std::span<const LibraryFunction> functions);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  const std::string& soname() const { return soname_; }

  // Opens the library and looks up every function of its table the first time (thread-safe);
  // every later call gives the same outcome. The error names the library, what needs it, the
  // loader's reason or the missing function, and the package to install:
  //   "cannot load libcurl.so.4 (needed for web requests): it has no function curl_global_init
  //    (version CURL_OPENSSL_4); install or update the Debian package libcurl4".
  Result<void> load();

  // Whether the library is in the process already, loaded by anyone (for checks and tests).
  bool in_process() const;

 private:
  Result<void> open_and_bind();

  std::string soname_;
  std::string package_;
  std::string needed_for_;
  std::span<const LibraryFunction> functions_;
  std::once_flag once_;
  std::string error_;
  bool loaded_ = false;
};

// Where a stub finds its function: the address `load()` stores, and the library to load when a
// stub is called before that.
struct LibrarySlot {
  std::atomic<void*> address{nullptr};
  SharedLibrary& (*library)();
};

// What a stub does when its function's address is not there yet: loads the slot's library, or,
// when that fails, throws std::logic_error naming the function and the reason. Gives the address.
void* bind_on_first_call(LibrarySlot& slot, const char* name);

// The address a stub calls, typed as the function.
template <class Function>
Function bound_function(LibrarySlot& slot, const char* name) {
  void* bound = slot.address.load(std::memory_order_acquire);
  if (!bound) [[unlikely]]
    bound = bind_on_first_call(slot, name);
  return reinterpret_cast<Function>(bound);
}

}  // namespace gr

// Expands a function list (see above) into, per function, a hidden slot for its address
// (gr::library_functions::<name>), its table entry, and unless it is CUSTOM its stub: a C function
// with the header's name and signature that calls the address `load()` found. The library's
// header must be included: it declares each function, so the compiler checks the list's result
// and parameters against it and callers stay unchanged; the list's `arguments` name the
// parameters in order. The versions header generated for the list must be included first.
//
// The stubs are hidden (the assembler directive works even where the header declares the function
// with default visibility, as SDL's does): an executable that also links the library for itself
// (a test) does not export them, so the library's own calls among its parts (libavcodec calling
// libavutil's av_frame_alloc) never bind to them.
// `library` is an expression giving the SharedLibrary (declared before the expansion), evaluated
// only by a stub called before the library was loaded. The slots of each list live in a namespace
// of their own, made visible in gr::library_functions, where two lists naming one function would
// be an ambiguity the compiler refuses.
#define GR_LIBRARY_FUNCTIONS(LIST, library)                          \
  namespace gr::library_functions::LIST##_functions {                \
  inline gr::SharedLibrary& list_library() { return library; }       \
  LIST(GR_LIBRARY_FUNCTION_SLOT_, GR_LIBRARY_FUNCTION_SLOT_)         \
  inline constexpr gr::LibraryFunction table[] = {                   \
      LIST(GR_LIBRARY_FUNCTION_ENTRY_, GR_LIBRARY_FUNCTION_ENTRY_)}; \
  }                                                                  \
  namespace gr::library_functions {                                  \
  using namespace LIST##_functions;                                  \
  }                                                                  \
  LIST(GR_LIBRARY_FUNCTION_STUB_, GR_LIBRARY_FUNCTION_CUSTOM_)

// The table of a list expanded by GR_LIBRARY_FUNCTIONS, for the SharedLibrary's constructor.
#define GR_LIBRARY_TABLE(LIST) std::span<const gr::LibraryFunction>(gr::library_functions::LIST##_functions::table)

// The address of the function `name` of a list, typed as the header declares it (CUSTOM stubs).
#define GR_LIBRARY_ADDRESS(name) gr::bound_function<decltype(&::name)>(gr::library_functions::name, #name)

#define GR_LIBRARY_FUNCTION_SLOT_(name, ...) \
  __attribute__((visibility("hidden"))) constinit inline gr::LibrarySlot name{nullptr, &list_library};
#define GR_LIBRARY_FUNCTION_ENTRY_(name, ...) {#name, GR_LIBRARY_VERSION_##name, &name.address},
#define GR_LIBRARY_FUNCTION_CUSTOM_(name)
#define GR_LIBRARY_FUNCTION_STUB_(name, result, parameters, arguments) \
  asm(".hidden " #name);                                              \
  extern "C" result name parameters { return GR_LIBRARY_ADDRESS(name) arguments; }
