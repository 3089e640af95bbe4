/*
 * Builds the SDL function table from the shared list and keeps one library object for the process,
 * created on first use.
 */
#include "platform/window/SdlLibrary.h"

#include <SDL.h>

#include "platform/window/SdlFunctions.h"
#include "SdlFunctions.versions.h"

GR_LIBRARY_FUNCTIONS(GR_SDL_FUNCTIONS, gr::sdl::library())

namespace gr::sdl {

SharedLibrary& library() {
  static SharedLibrary library(GR_SONAME_SDL2, GR_PACKAGE_SDL2, "the desktop window", GR_LIBRARY_TABLE(GR_SDL_FUNCTIONS));
  return library;
}

Result<void> load() { return library().load(); }

}  // namespace gr::sdl
