#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine/InputFile.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

TEST(InputFile, ReadsARegularFileWhole) {
  testing::TempFolder dir;
  testing::write_file(dir / "a.json", "{\"objects\": []}");
  const InputFile in = read_input_file(dir / "a.json", "scene file", 100);
  ASSERT_TRUE(in.ok()) << in.message;
  EXPECT_EQ(in.bytes, "{\"objects\": []}");
  EXPECT_TRUE(read_input_file(dir / "a.json", "scene file", 15).ok()) << "exactly the limit is fine";
}

// A folder used to be "read" as a file of 2^63 bytes; a device or a pipe never ends (or never
// opens). Each is refused by name before anything is read.
TEST(InputFile, RefusesWhatIsNotARegularFileByName) {
  testing::TempFolder dir;
  std::filesystem::create_directories(dir / "fonts.ttf");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  testing::write_file(dir / "big.json", std::string(101, ' '));
  struct Case {
    std::filesystem::path file;
    InputFile::Status status;
    std::string message;
  };
  const Case cases[] = {
      {dir / "fonts.ttf", InputFile::Status::NotAFile, (dir / "fonts.ttf").string() + ": a folder, not a font file"},
      {"/dev/zero", InputFile::Status::NotAFile, "/dev/zero: a device, not a font file"},
      {dir / "pipe", InputFile::Status::NotAFile, (dir / "pipe").string() + ": a pipe, not a font file"},
      {dir / "none.ttf", InputFile::Status::CannotOpen,
       (dir / "none.ttf").string() + ": cannot open the font file: No such file or directory"},
      {dir / "big.json", InputFile::Status::TooLarge,
       (dir / "big.json").string() + ": the font file is 101 bytes, over the limit of 100 bytes (100 bytes) for a font file"},
  };
  for (const Case& c : cases) {
    const InputFile in = read_input_file(c.file, "font file", 100);
    EXPECT_EQ(in.status, c.status) << c.file;
    EXPECT_EQ(in.message, c.message);
    EXPECT_TRUE(in.bytes.empty());
  }
}

TEST(InputFile, SizesInMessagesAreReadable) {
  EXPECT_EQ(byte_size_text(100), "100 bytes");
  EXPECT_EQ(byte_size_text(8u << 20), "8 MB");
  EXPECT_EQ(byte_size_text(1536), "1.5 KB");
}

}  // namespace
}  // namespace gr
