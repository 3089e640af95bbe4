/*
 * Opens a shared library in a single attempt and looks up its functions by name. load() keeps the
 * outcome, handle or message, so a failure is repeated to later callers and not retried. symbol()
 * passes through load() first and ends the process if either step fails.
 */
#include "platform/engine/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace gr {

SharedLibrary::SharedLibrary(std::string soname, std::string needed_for)
    : soname_(std::move(soname)), needed_for_(std::move(needed_for)) {}

Result<void> SharedLibrary::load() {
  std::call_once(once_, [this] {
    // RTLD_NOW reports unresolved functions here, where an error can still be returned, not at
    // some later call.
    handle_ = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) return;
    const char* reason = ::dlerror();
    error_ = "cannot load " + soname_ + " (needed for " + needed_for_ + "): " +
             (reason ? reason : "the dynamic loader gave no reason") + "; install the package that provides it";
  });
  if (!handle_) return Result<void>::failure(error_);
  return Result<void>::success();
}

void* SharedLibrary::symbol(const char* name) {
  if (auto loaded = load(); !loaded) {
    std::fprintf(stderr, "internal fault: %s was called before its library was loaded: %s\n", name,
                 loaded.error().c_str());
    std::abort();
  }
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (!address) {
    const char* reason = ::dlerror();
    std::fprintf(stderr, "internal fault: %s has no symbol %s (%s)\n", soname_.c_str(), name,
                 reason ? reason : "no reason given");
    std::abort();
  }
  return address;
}

bool SharedLibrary::in_process() const {
  // RTLD_NOLOAD gives a handle only when the library is already resident, so asking never loads
  // it.
  void* handle = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  ::dlclose(handle);  // only the reference RTLD_NOLOAD just took
  return true;
}

}  // namespace gr
