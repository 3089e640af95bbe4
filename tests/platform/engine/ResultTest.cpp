/*
 * Tests Result, which holds either a value or an error text with an ErrorKind, including its use
 * with void and with move-only types.
 */
#include "platform/engine/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gr {
namespace {

// C++ guarantees consecutive codes for the digits, so '7' - '0' is 7; the int converts to a
// successful Result.
Result<int> parse_digit(char c) {
  if (c < '0' || c > '9') return Result<int>::failure(std::string("'") + c + "' is not a digit");
  return c - '0';
}

TEST(Result, HoldsAValueOrAnErrorMessage) {
  const Result<int> seven = parse_digit('7');
  ASSERT_TRUE(seven.ok());
  EXPECT_EQ(seven.value(), 7);
  EXPECT_EQ(seven.error(), "");

  const Result<int> bad = parse_digit('x');
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.error(), "'x' is not a digit");
  // A failure made from a text alone gets the kind Failed.
  EXPECT_EQ(bad.error_kind(), ErrorKind::Failed);
  EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(Result, ReadingTheValueOfAFailureIsMisuse) {
  const Result<int> bad = parse_digit('x');
  EXPECT_THROW((void)bad.value(), std::logic_error);
  try {
    (void)bad.value();
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("'x' is not a digit"), std::string::npos) << e.what();
  }
}

TEST(Result, MovesOutMoveOnlyValues) {
  Result<std::unique_ptr<int>> made = std::make_unique<int>(5);
  // std::move selects the value() that gives the pointer away; a unique_ptr could not be copied
  // out.
  std::unique_ptr<int> owned = std::move(made).value();
  ASSERT_TRUE(owned);
  EXPECT_EQ(*owned, 5);
}

TEST(Result, AnErrorIsHandedOnWithItsKindToAResultOfAnotherType) {
  const Result<void> refused = Error{"b.gif already exists", ErrorKind::Exists};
  ASSERT_FALSE(refused.ok());
  // The error carries message and kind but no value type, so it can pass from a Result<void> to a
  // Result<std::string>.
  const Result<std::string> handed_on = refused.take_error();
  EXPECT_FALSE(handed_on.ok());
  EXPECT_EQ(handed_on.error(), "b.gif already exists");
  EXPECT_EQ(handed_on.error_kind(), ErrorKind::Exists);

  EXPECT_TRUE(Result<void>::success().ok());
  EXPECT_EQ(Result<void>::success().error(), "");
}

}  // namespace
}  // namespace gr
