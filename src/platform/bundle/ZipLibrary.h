#pragma once
// libzip, loaded on first use: the executable does not link it, so commands that never open or
// write an asset bundle do not pay for loading it (see platform/engine/SharedLibrary.h). Every
// libzip function the bundle classes call is listed in ZipFunctions.h, whose table loads in full
// with the library; a new call needs one more line there (the link fails until it has it).
#include "platform/engine/Result.h"
#include "platform/engine/SharedLibrary.h"

namespace gr::libzip {

// Loads libzip (once; thread-safe). AssetBundle::open and write_asset_bundle call it first and
// hand its error on.
Result<void> load();

SharedLibrary& library();

}  // namespace gr::libzip
