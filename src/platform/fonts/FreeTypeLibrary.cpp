#include "platform/fonts/FreeTypeLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "platform/fonts/TextLibraries.h"

namespace gr {

Result<std::shared_ptr<FreeTypeLibrary>> FreeTypeLibrary::shared() {
  // Weak: the library goes with the last face, so leak checkers see nothing left at exit.
  static std::weak_ptr<FreeTypeLibrary> instance;
  if (auto live = instance.lock()) return live;
  GR_TRY(text_libraries::load());
  FT_Library lib = nullptr;
  if (const FT_Error err = FT_Init_FreeType(&lib); err != 0)
    return Error{"cannot start FreeType (error " + std::to_string(err) + ")"};
  std::shared_ptr<FreeTypeLibrary> made(new FreeTypeLibrary(lib));
  instance = made;
  return made;
}

FreeTypeLibrary::~FreeTypeLibrary() { FT_Done_FreeType(library_); }

}  // namespace gr
