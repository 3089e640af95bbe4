#pragma once
// libcurl, loaded on first use: the executable does not link it, so commands that never go on the
// network do not pay for loading it (see platform/engine/SharedLibrary.h). Every curl function
// the web classes call is listed in CurlFunctions.h, whose table loads in full with the
// library; a new call needs one more line there (the link fails until it has it).
#include "platform/engine/Result.h"
#include "platform/engine/SharedLibrary.h"

namespace gr::curl {

// Loads libcurl and runs its global set-up (once; thread-safe). WebClient calls it before its
// first transfer and reports its error as the request's failure.
Result<void> load();

SharedLibrary& library();

}  // namespace gr::curl
