#pragma once
// The one FreeType library instance of the process (RAII owner of FT_Library), shared by every
// font face. FreeType is not thread-safe: faces and the library are used on the main thread only.
#include <memory>

#include "platform/engine/Result.h"

typedef struct FT_LibraryRec_* FT_Library;

namespace gr {

class FreeTypeLibrary {
 public:
  // The shared instance, made on first use (loading the text libraries); the error names what
  // could not be loaded, or says that FreeType could not start.
  static Result<std::shared_ptr<FreeTypeLibrary>> shared();
  ~FreeTypeLibrary();
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

  FT_Library handle() const { return library_; }

 private:
  explicit FreeTypeLibrary(FT_Library library) : library_(library) {}
  FT_Library library_;
};

}  // namespace gr
