#include "platform/engine/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gr {
namespace {

TEST(SharedLibrary, LoadsOnceAndFindsItsFunctions) {
  SharedLibrary maths("libm.so.6", "a test");
  ASSERT_TRUE(maths.load().ok()) << maths.load().error();
  EXPECT_TRUE(maths.load().ok());  // again: the same outcome, nothing reopened
  EXPECT_TRUE(maths.in_process());
  auto* cosine = reinterpret_cast<double (*)(double)>(maths.symbol("cos"));
  EXPECT_EQ(cosine(0.0), 1.0);
}

TEST(SharedLibrary, AMissingLibraryIsAnErrorNamingItAndTheLoadersReason) {
  SharedLibrary missing("libglyphreel-missing.so.7", "a test");
  EXPECT_FALSE(missing.in_process());
  const Result<void> loaded = missing.load();
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().find("cannot load libglyphreel-missing.so.7 (needed for a test)"), std::string::npos)
      << loaded.error();
  EXPECT_NE(loaded.error().find("cannot open shared object file"), std::string::npos) << loaded.error();
  EXPECT_EQ(missing.load().error(), loaded.error());
}

// A stub reached although its library could not be loaded is a fault of ours: it must stop loudly,
// naming the function and the library, never call through a null pointer.
TEST(SharedLibraryDeathTest, ASymbolOfAMissingLibraryAbortsNamingBoth) {
  SharedLibrary missing("libglyphreel-missing.so.7", "a test");
  EXPECT_DEATH(missing.symbol("some_function"), "internal fault: some_function .*libglyphreel-missing.so.7");
}

TEST(SharedLibraryDeathTest, AMissingSymbolAbortsNamingIt) {
  SharedLibrary maths("libm.so.6", "a test");
  EXPECT_DEATH(maths.symbol("no_such_function_here"), "libm.so.6 has no symbol no_such_function_here");
}

}  // namespace
}  // namespace gr
