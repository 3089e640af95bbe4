/*
 * Checks that read_input_file returns a regular file whole, up to and including its byte limit,
 * and refuses other things with an exact message. The second argument is the wording for the kind
 * of file that the messages repeat; the third is the limit.
 */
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
  const Result<std::string> in = read_input_file(dir / "a.json", "scene file", 100);
  ASSERT_TRUE(in.ok()) << in.error();
  EXPECT_EQ(in.value(), "{\"objects\": []}");
  // The text is exactly 15 bytes long.
  EXPECT_TRUE(read_input_file(dir / "a.json", "scene file", 15).ok()) << "exactly the limit is fine";
}

// A folder used to be "read" as a file of 2^63 bytes; a device or a pipe never ends (or never
// opens). Each is refused by name before anything is read.
TEST(InputFile, RefusesWhatIsNotARegularFileByName) {
  testing::TempFolder dir;
  std::filesystem::create_directories(dir / "fonts.ttf");
  // Nobody writes to this pipe, and a plain open for reading would block until someone did, so the
  // kind of file has to be found out first.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // One byte over the limit of 100 used below.
  testing::write_file(dir / "big.json", std::string(101, ' '));
  struct Case {
    std::filesystem::path file;
    std::string message;
  };
  const Case cases[] = {
      {dir / "fonts.ttf", (dir / "fonts.ttf").string() + ": a folder, not a font file"},
      {"/dev/zero", "/dev/zero: a device, not a font file"},
      {dir / "pipe", (dir / "pipe").string() + ": a pipe, not a font file"},
      {dir / "none.ttf",
       (dir / "none.ttf").string() + ": cannot open the font file: No such file or directory"},
      {dir / "big.json",
       (dir / "big.json").string() + ": the font file is 101 bytes, over the limit of 100 bytes (100 bytes) for a font file"},
  };
  for (const Case& c : cases) {
    const Result<std::string> in = read_input_file(c.file, "font file", 100);
    EXPECT_FALSE(in.ok()) << c.file;
    EXPECT_EQ(in.error(), c.message);
  }
}

TEST(InputFile, SizesInMessagesAreReadable) {
  EXPECT_EQ(byte_size_text(100), "100 bytes");
  EXPECT_EQ(byte_size_text(8u << 20), "8 MB");
  // Units go by 1024: 1536 / 1024 = 1.5, while 8 << 20 is a whole 8 MB and shows no decimals.
  EXPECT_EQ(byte_size_text(1536), "1.5 KB");
}

}  // namespace
}  // namespace gr
