/*
 * Opens a library with dlopen, looks up each function of its table and publishes the addresses to
 * the slots the stubs read. load() does this once and remembers the outcome; bind_on_first_call()
 * goes through the same load() when a stub finds its slot empty, so both routes share one result.
 * After success the handle is not kept, which leaves the library open.
 */
#include "platform/engine/SharedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <vector>

namespace gr {

SharedLibrary::SharedLibrary(std::string soname, std::string package, std::string needed_for,
                             std::span<const LibraryFunction> functions)
    : soname_(std::move(soname)),
      package_(std::move(package)),
      needed_for_(std::move(needed_for)),
      functions_(functions) {}

Result<void> SharedLibrary::load() {
  // A failed load is not tried again: installing the package helps only after a restart. call_once
  // also orders the writes to loaded_ and error_ before the reads below, so these need no lock.
  std::call_once(once_, [this] {
    Result<void> bound = open_and_bind();
    loaded_ = bound.ok();
    if (!bound) error_ = bound.error();
  });
  if (!loaded_) return Result<void>::failure(error_);
  return Result<void>::success();
}

Result<void> SharedLibrary::open_and_bind() {
  const std::string refused = "cannot load " + soname_ + " (needed for " + needed_for_ + "): ";
  const std::string remedy = "; install or update the Debian package " + package_;
  void* handle = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    return Result<void>::failure(refused + (reason ? reason : "the dynamic loader gave no reason") + remedy);
  }
  // Every address is looked up before any is stored: a refused library leaves every stub of its
  // table unbound, so none of them can run against it.
  std::vector<void*> found;
  found.reserve(functions_.size());
  for (const LibraryFunction& function : functions_) {
    ::dlerror();
    void* address = function.version ? ::dlvsym(handle, function.name, function.version)
                                     : ::dlsym(handle, function.name);
    if (!address) {
      std::string missing = std::string("it has no function ") + function.name;
      if (function.version) missing += std::string(" (version ") + function.version + ")";
      ::dlclose(handle);
      return Result<void>::failure(refused + missing + remedy);
    }
    found.push_back(address);
  }
  // Position i in found belongs to entry i of the table. The release store pairs with the acquire
  // load in bound_function().
  for (std::size_t i = 0; i < functions_.size(); ++i) functions_[i].address->store(found[i], std::memory_order_release);
  return Result<void>::success();
}

bool SharedLibrary::in_process() const {
  // RTLD_NOLOAD gives a handle only if the library is loaded already.
  void* handle = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  ::dlclose(handle);  // only the reference RTLD_NOLOAD just took
  return true;
}

void* bind_on_first_call(LibrarySlot& slot, const char* name) {
  if (auto loaded = slot.library().load(); !loaded)
    throw std::logic_error(std::string("internal fault: ") + name +
                           " was called before its library was loaded, which fails: " + loaded.error());
  return slot.address.load(std::memory_order_acquire);
}

}  // namespace gr
