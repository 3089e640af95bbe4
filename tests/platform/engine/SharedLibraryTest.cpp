#include "platform/engine/SharedLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gr {
namespace {

SharedLibrary& unused_library() { std::abort(); }

TEST(SharedLibrary, LoadsOnceAndBindsItsWholeTable) {
  LibrarySlot cosine{nullptr, &unused_library}, sine{nullptr, &unused_library};
  const LibraryFunction table[] = {{"cos", "GLIBC_2.2.5", &cosine.address}, {"sin", nullptr, &sine.address}};
  SharedLibrary maths("libm.so.6", "libc6", "a test", table);
  ASSERT_TRUE(maths.load().ok()) << maths.load().error();
  EXPECT_TRUE(maths.load().ok());  // again: the same outcome, nothing reopened
  EXPECT_TRUE(maths.in_process());
  ASSERT_NE(cosine.address.load(), nullptr);
  ASSERT_NE(sine.address.load(), nullptr);
  EXPECT_EQ(bound_function<double (*)(double)>(cosine, "cos")(0.0), 1.0);
  EXPECT_EQ(bound_function<double (*)(double)>(sine, "sin")(0.0), 0.0);
}

// A library of the right soname that cannot serve the whole table is refused when it loads, naming
// the library, what needs it, the function and the package, and no function of it is bound.
TEST(SharedLibrary, ALibraryLackingAFunctionIsRefusedAtLoadNamingIt) {
  struct Case {
    const char* name;
    const char* soname;
    const char* second_function;
    const char* second_version;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a function the library lacks", "libm.so.6", "no_such_function_here", nullptr,
       {"cannot load libm.so.6 (needed for a test): it has no function no_such_function_here; "
        "install or update the Debian package libc6"}},
      {"a version the library lacks", "libm.so.6", "sin", "GLIBC_9.9",
       {"cannot load libm.so.6 (needed for a test): it has no function sin (version GLIBC_9.9); "
        "install or update the Debian package libc6"}},
      {"a library that is not there", "libglyphreel-missing.so.7", "sin", nullptr,
       {"cannot load libglyphreel-missing.so.7 (needed for a test): ", "cannot open shared object file",
        "; install or update the Debian package libc6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<void*> first{nullptr}, second{nullptr};
    const LibraryFunction table[] = {{"cos", nullptr, &first}, {c.second_function, c.second_version, &second}};
    SharedLibrary library(c.soname, "libc6", "a test", table);
    const Result<void> loaded = library.load();
    ASSERT_FALSE(loaded.ok());
    for (const std::string& part : c.expected)
      EXPECT_NE(loaded.error().find(part), std::string::npos) << loaded.error();
    EXPECT_EQ(library.load().error(), loaded.error());  // the same outcome again, nothing retried
    EXPECT_EQ(first, nullptr) << "a refused library binds nothing";
    EXPECT_EQ(second, nullptr);
  }
}

// A stub called before its library was loaded loads it then.
SharedLibrary& late_maths();
LibrarySlot late_cosine{nullptr, &late_maths};
SharedLibrary& late_maths() {
  static const LibraryFunction table[] = {{"cos", nullptr, &late_cosine.address}};
  static SharedLibrary library("libm.so.6", "libc6", "a test", table);
  return library;
}

TEST(SharedLibrary, AStubCalledBeforeTheLoadLoadsItsLibrary) {
  EXPECT_EQ(bound_function<double (*)(double)>(late_cosine, "cos")(0.0), 1.0);
  EXPECT_TRUE(late_maths().load().ok());
}

// ... and when its library cannot be loaded there, the entry point that should have refused was
// missed, a fault of ours: the stub refuses loudly, naming the function and the reason, never
// calling through a null pointer, and without ending the process.
SharedLibrary& missing_library() {
  static SharedLibrary library("libglyphreel-missing.so.7", "libglyphreel7", "a test", {});
  return library;
}

TEST(SharedLibrary, AStubWhoseLibraryCannotLoadThrowsNamingTheFunction) {
  LibrarySlot slot{nullptr, &missing_library};
  try {
    bound_function<void (*)()>(slot, "some_function")();
    ADD_FAILURE() << "the stub ran without its library";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("internal fault: some_function was called before its library was loaded, "
                                         "which fails: cannot load libglyphreel-missing.so.7"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(slot.address.load(), nullptr);
}

}  // namespace
}  // namespace gr
