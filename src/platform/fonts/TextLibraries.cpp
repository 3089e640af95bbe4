/*
 * Ties the FreeType, HarfBuzz and FriBidi calls to three libraries loaded at run time. Each
 * function list is expanded twice: into functions tied to one entry of libraries(), and into the
 * table given to that library's SharedLibrary. load() loads them all.
 */
#include "platform/fonts/TextLibraries.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fribidi.h>
#include <hb.h>

#include "platform/fonts/FreetypeFunctions.h"
#include "platform/fonts/HarfbuzzFunctions.h"
#include "platform/fonts/FribidiFunctions.h"
#include "FreetypeFunctions.versions.h"
#include "HarfbuzzFunctions.versions.h"
#include "FribidiFunctions.versions.h"

// The indexes here must match the order of the array in libraries(), or functions would be sought
// in the wrong library.
GR_LIBRARY_FUNCTIONS(GR_FREETYPE_FUNCTIONS, *gr::text_libraries::libraries()[0])
GR_LIBRARY_FUNCTIONS(GR_HARFBUZZ_FUNCTIONS, *gr::text_libraries::libraries()[1])
GR_LIBRARY_FUNCTIONS(GR_FRIBIDI_FUNCTIONS, *gr::text_libraries::libraries()[2])

namespace gr::text_libraries {
namespace {

constexpr const char* kNeededFor = "drawing text";

// A local static is built on first use, so it is ready even for a call made during static
// initialisation.
SharedLibrary& freetype() {
  static SharedLibrary library(GR_SONAME_FREETYPE, GR_PACKAGE_FREETYPE, kNeededFor, GR_LIBRARY_TABLE(GR_FREETYPE_FUNCTIONS));
  return library;
}
SharedLibrary& harfbuzz() {
  static SharedLibrary library(GR_SONAME_HARFBUZZ, GR_PACKAGE_HARFBUZZ, kNeededFor, GR_LIBRARY_TABLE(GR_HARFBUZZ_FUNCTIONS));
  return library;
}
SharedLibrary& fribidi() {
  static SharedLibrary library(GR_SONAME_FRIBIDI, GR_PACKAGE_FRIBIDI, kNeededFor, GR_LIBRARY_TABLE(GR_FRIBIDI_FUNCTIONS));
  return library;
}

}  // namespace

const std::array<SharedLibrary*, 3>& libraries() {
  static const std::array<SharedLibrary*, 3> all{&freetype(), &harfbuzz(), &fribidi()};
  return all;
}

// Stops at the first library that fails and returns its error; those after it are not tried.
Result<void> load() {
  for (SharedLibrary* library : libraries())
    if (auto loaded = library->load(); !loaded) return loaded;
  return Result<void>::success();
}

}  // namespace gr::text_libraries
