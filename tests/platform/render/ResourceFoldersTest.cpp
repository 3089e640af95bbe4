/*
 * Loads folders of real files written to a temporary root, checking which become assets, in what
 * order, and which folder names are refused.
 */
#include "platform/render/ResourceFolders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderValues.h"
#include "platform/render/Sprite.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

TEST(ResourceFolders, PicturesBecomeSpritesAndOtherFilesTextInNameOrder) {
  testing::TempFolder root;
  std::filesystem::create_directories(root.path() / "pics" / "deeper");
  EXPECT_TRUE(ImageCodec::write_png(Bitmap(3, 2), root.path() / "pics" / "b.png").ok());
  std::ofstream(root.path() / "pics" / "a.txt") << "words";
  std::ofstream(root.path() / "pics" / ".hidden") << "x";
  EXPECT_TRUE(ImageCodec::write_png(Bitmap(1, 1), root.path() / "pics" / "deeper" / "c.png").ok());
  // A picture that cannot be decoded is left out and logged by name, and the rest still load.
  std::ofstream(root.path() / "pics" / "broken.png") << "not a png";
  ResourceFolders folders(root.path());
  LogCapture log;
  const auto assets = folders.load_all("pics");
  // Five files leave two: the dot file, the deeper picture and the broken one drop out, and a.txt
  // precedes b.png although written later.
  ASSERT_EQ(assets.size(), 2u);
  auto* text = dynamic_cast<TextAsset*>(assets[0].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->bytes, "words");
  auto sprite = std::dynamic_pointer_cast<Sprite>(assets[1]);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->name, "b");
  EXPECT_EQ(sprite->texture()->name, "b");
  EXPECT_EQ(sprite->texture()->width(), 3);
  EXPECT_TRUE(log.contains(LogLevel::Error, "broken.png"));
  // Compares pointers, not contents, while `assets` still holds the first load.
  EXPECT_EQ(folders.load_all("pics")[1], assets[1]) << "the same file gives the same asset";
  EXPECT_TRUE(folders.load_all("missing").empty());
}

TEST(ResourceFolders, AFolderOutsideTheRootIsRefused) {
  testing::TempFolder root;
  ResourceFolders folders(root.path() / "assets");
  EXPECT_THROW(folders.load_all("../secrets"), RenderError);
  // Joining an absolute path with operator/ would discard the root.
  EXPECT_THROW(folders.load_all("/etc"), RenderError);
  // The dots resolve to a folder inside the root, which need not exist.
  EXPECT_NO_THROW(folders.load_all("pics/../pics"));
}

}  // namespace
}  // namespace gr
