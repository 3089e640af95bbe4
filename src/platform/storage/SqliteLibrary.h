#pragma once
// SQLite, loaded on first use: the executable does not link it, so commands that never open a
// stored-settings file or the media index do not pay for loading it (see SharedLibrary.h). Every
// SQLite function the engine and the media index call is listed in SqliteFunctions.h, whose table loads
// in full with the library; a new call needs one more line there (the link fails until it has it).
#include "platform/engine/Result.h"
#include "platform/engine/SharedLibrary.h"

namespace gr::sqlite {

// Loads SQLite (once; thread-safe). open_store calls it first and fails with its error, naming the
// file it was to open.
Result<void> load();

SharedLibrary& library();

}  // namespace gr::sqlite
