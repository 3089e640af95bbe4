#pragma once
// FreeType, HarfBuzz and FriBidi, loaded on first use: the executable does not link them, so
// commands that never draw text (--version, encode-gif) do not pay for loading them and what they
// bring (HarfBuzz pulls in glib, graphite2 and pcre2; see platform/engine/SharedLibrary.h). Every
// function of theirs the text classes call is listed in FreetypeFunctions.h, HarfbuzzFunctions.h
// or FribidiFunctions.h, whose tables load in full with their library; a new call needs one
// more line there (the link fails until it has it).
#include <array>

#include "platform/engine/Result.h"
#include "platform/engine/SharedLibrary.h"

namespace gr::text_libraries {

// Loads the three libraries (once; thread-safe). Opening a font (FontFace::from_bytes) calls it
// first and hands its error on: every FreeType, HarfBuzz or FriBidi call works on an open font.
Result<void> load();

// FreeType, HarfBuzz and FriBidi, for checks and tests.
const std::array<SharedLibrary*, 3>& libraries();

}  // namespace gr::text_libraries
