#pragma once
// SDL2, loaded on first use: the executable does not link it, so commands that never open a
// window do not pay for loading it (see platform/engine/SharedLibrary.h). Every SDL function the
// window classes call is listed in SdlFunctions.h, whose table loads in full with the
// library; a new call needs one more line there (the link fails until it has it).
#include "platform/engine/Result.h"
#include "platform/engine/SharedLibrary.h"

namespace gr::sdl {

// Loads SDL2 (once; thread-safe). DesktopWindow::open calls it first and fails with its error.
Result<void> load();

SharedLibrary& library();

}  // namespace gr::sdl
