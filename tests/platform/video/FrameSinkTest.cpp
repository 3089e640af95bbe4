/*
 * Checks the commit_rows that FrameSink provides by default: it takes a pointer to the top row and
 * a signed step between rows, and passes a tightly packed, top-row-first frame to commit_frame.
 * The capturing sink overrides only commit_frame, so the inherited function is what runs. One test
 * stores the same frame in four memory layouts and expects identical bytes from each; the other
 * passes unusable arguments and expects that no frame arrives.
 */
#include "platform/video/FrameSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gr {
namespace {

// Keeps the last frame that reached commit_frame.
class CapturingSink final : public FrameSink {
 public:
  Result<void> commit_frame(std::span<const std::uint8_t> rgba, int w, int h, double t) override {
    // Copied, because the span does not own its bytes and the tests compare them after the call
    // has returned.
    pixels.assign(rgba.begin(), rgba.end());
    width = w;
    height = h;
    timestamp = t;
    ++calls;
    return Result<void>::success();
  }
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0, calls = 0;
  double timestamp = 0;
};

constexpr int kWidth = 3, kHeight = 4;
// Signed, so that a step derived from it can be negated for rows stored bottom first.
constexpr std::ptrdiff_t kRow = kWidth * 4;

// Top-row-first frame whose every byte tells its row and position.
std::vector<std::uint8_t> numbered_frame() {
  // 3 * 4 * 4 = 48 bytes with values 0 to 47, so no value repeats; row 2 starts with 24.
  std::vector<std::uint8_t> out(kRow * kHeight);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i);
  return out;
}

struct Layout {
  const char* name;
  bool bottom_first;
  std::ptrdiff_t padding;  // spare bytes after each row
};

class FrameSinkRowsTest : public ::testing::TestWithParam<Layout> {};

TEST_P(FrameSinkRowsTest, DefaultPacksTheRowsTopFirst) {
  const Layout layout = GetParam();
  const auto frame = numbered_frame();
  const std::ptrdiff_t stride = kRow + layout.padding;
  // 0xEE is 238, a value the frame never contains, so padding copied by mistake shows up in the
  // comparison.
  std::vector<std::uint8_t> stored(static_cast<std::size_t>(stride * kHeight), 0xEE);
  for (int y = 0; y < kHeight; ++y) {
    const int at = layout.bottom_first ? kHeight - 1 - y : y;
    std::copy_n(frame.begin() + y * kRow, kRow, stored.begin() + at * stride);
  }
  // The pointer goes to the picture's top row, which is last in memory when stored bottom first.
  // With 8 bytes of padding the stride is 20, so it starts at byte 60 and the negative step leads
  // to 40, 20 and 0.
  const std::uint8_t* top = stored.data() + (layout.bottom_first ? (kHeight - 1) * stride : 0);

  CapturingSink sink;
  ASSERT_TRUE(sink.commit_rows(top, layout.bottom_first ? -stride : stride, kWidth, kHeight, 0.5).ok());
  EXPECT_EQ(sink.calls, 1);
  EXPECT_EQ(sink.width, kWidth);
  EXPECT_EQ(sink.height, kHeight);
  EXPECT_EQ(sink.timestamp, 0.5);
  EXPECT_EQ(sink.pixels, frame);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FrameSinkRowsTest,
                         ::testing::Values(Layout{"Packed", false, 0}, Layout{"Padded", false, 8},
                                           Layout{"BottomFirst", true, 0}, Layout{"BottomFirstPadded", true, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameSinkTest, DefaultRefusesRowsThatCannotHoldTheFrame) {
  const auto frame = numbered_frame();
  CapturingSink sink;
  // One byte short of a 12-byte row, so neighbouring rows would overlap.
  auto overlapping = sink.commit_rows(frame.data(), kRow - 1, kWidth, kHeight, 0);
  EXPECT_NE(overlapping.error().find("row step of at least 12 bytes, got 11"), std::string::npos)
      << overlapping.error();
  auto none = sink.commit_rows(nullptr, kRow, kWidth, kHeight, 0);
  EXPECT_FALSE(none.ok());
  auto empty = sink.commit_rows(frame.data(), kRow, kWidth, 0, 0);
  EXPECT_NE(empty.error().find("3x0"), std::string::npos) << empty.error();
  // Each of the three refusals must come before commit_frame is reached.
  EXPECT_EQ(sink.calls, 0);
}

}  // namespace
}  // namespace gr
