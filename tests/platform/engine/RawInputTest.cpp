#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/RawInput.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

std::string counting_bytes(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// Pieces of the given sizes over one buffer, in order.
std::vector<RawInput::Piece> pieces_of(std::string& buffer, const std::vector<std::size_t>& sizes) {
  std::vector<RawInput::Piece> pieces;
  std::size_t at = 0;
  for (std::size_t size : sizes) {
    pieces.push_back({buffer.data() + at, size});
    at += size;
  }
  return pieces;
}

// More pieces than one system call takes, empty ones among them, and an input that ends inside
// the last piece: every byte lands where its piece says, and the count says where it stopped.
TEST(RawInput, FillsPiecesInOrderAcrossCallsAndStopsAtTheEnd) {
  testing::TempFolder dir;
  const std::string data = counting_bytes(3000 * 5 + 123);
  testing::write_file(dir / "frames.raw", data);
  struct Case {
    std::vector<std::size_t> sizes;
    std::size_t expected;
  };
  std::vector<std::size_t> many(3000, 5);  // 3000 rows of 5 bytes
  std::vector<std::size_t> with_empty = {0, 10, 0, 0, 7, 0};
  std::vector<std::size_t> past_end = many;
  past_end.push_back(200);  // 123 bytes left for it
  const Case cases[] = {{many, 15000}, {with_empty, 17}, {past_end, 15123}, {{}, 0}};
  for (const Case& c : cases) {
    Result<RawInput> input = RawInput::open(dir / "frames.raw");
    ASSERT_TRUE(input.ok()) << input.error();
    const std::size_t room = std::accumulate(c.sizes.begin(), c.sizes.end(), std::size_t{0});
    std::string buffer(room, '\xEE');
    const Result<std::size_t> got = input.value().read(pieces_of(buffer, c.sizes));
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got.value(), c.expected) << c.sizes.size() << " pieces";
    EXPECT_EQ(buffer.substr(0, c.expected), data.substr(0, c.expected));
    EXPECT_EQ(buffer.substr(c.expected), std::string(room - c.expected, '\xEE')) << "nothing past the end";
  }
}

// A pipe gives what has been written so far: a read goes on until its pieces are full, and the
// next read takes up where it stopped.
TEST(RawInput, ReadsAPipeThatArrivesInDribsUntilThePiecesAreFull) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string data = counting_bytes(900);
  std::thread writer([&] {
    for (std::size_t at = 0; at < data.size(); at += 100) {
      ASSERT_EQ(::write(fds[1], data.data() + at, 100), 100);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fds[1]);
  });
  Result<RawInput> opened = RawInput::open("/dev/fd/" + std::to_string(fds[0]));
  ::close(fds[0]);
  ASSERT_TRUE(opened.ok()) << opened.error();
  RawInput input = std::move(opened).value();
  std::string first(450, '\0'), second(600, '\0');
  const Result<std::size_t> a = input.read(pieces_of(first, {33, 300, 117}));
  const Result<std::size_t> b = input.read(pieces_of(second, {600}));
  writer.join();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.value(), 450u);
  EXPECT_EQ(b.value(), 450u) << "the input ended inside the piece";
  EXPECT_EQ(first + second.substr(0, 450), data);
}

TEST(RawInput, NamesTheFileItCannotOpen) {
  testing::TempFolder dir;
  const Result<RawInput> input = RawInput::open(dir / "none.raw");
  ASSERT_FALSE(input.ok());
  EXPECT_EQ(input.error(), "Could not open " + (dir / "none.raw").string() + ": No such file or directory");
}

}  // namespace
}  // namespace gr
