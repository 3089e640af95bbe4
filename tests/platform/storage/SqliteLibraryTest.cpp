// SQLite is not linked: the first stored-settings file opened loads it. This executable links the
// engine alone (not SQLite), so it sees the process as the app does.
#include "platform/storage/SqliteLibrary.h"

#include <gtest/gtest.h>

#include "platform/storage/StoredSettings.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

TEST(SqliteLibrary, LoadsWithTheFirstStoreAndKeepsValues) {
  EXPECT_FALSE(sqlite::library().in_process()) << "nothing has opened a store yet";
  testing::TempFolder tmp;
  {
    auto store = StoredSettings::open(tmp / "data").value();
    EXPECT_TRUE(sqlite::library().in_process());
    EXPECT_TRUE(store.set_string("name", "loaded on first use").ok());
    EXPECT_TRUE(store.set_int("count", 3).ok());
  }
  auto store = StoredSettings::open(tmp / "data").value();
  EXPECT_EQ(store.get_string("name"), "loaded on first use");
  EXPECT_EQ(store.get_int("count"), 3);
}

}  // namespace
}  // namespace gr
