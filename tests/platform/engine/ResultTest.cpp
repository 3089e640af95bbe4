/*
 * Exercises Result<T>, which holds either a value or an error message with an ErrorKind, from a
 * single call up to failures passed through several layers. parse_digit makes the failures,
 * owned_digit and sum_of_digits hand them up through GR_TRY, and the last test drives that chain
 * from a table of texts.
 */
#include "platform/engine/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gr {
namespace {

Result<int> parse_digit(char c) {
  if (c < '0' || c > '9') return Result<int>::failure(std::string("'") + c + "' is not a digit");
  // The int converts implicitly to a successful Result: '7' - '0' gives 7.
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
  // parse_digit names no kind, so this pins Failed as the one failure() gives by default.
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
  // std::move lets value() give up the unique_ptr it holds; copying it out would not compile.
  std::unique_ptr<int> owned = std::move(made).value();
  ASSERT_TRUE(owned);
  EXPECT_EQ(*owned, 5);
}

TEST(Result, AnErrorIsHandedOnWithItsKindToAResultOfAnotherType) {
  const Result<void> refused = Error{"b.gif already exists", ErrorKind::Exists};
  ASSERT_FALSE(refused.ok());
  const Result<std::string> handed_on = refused.take_error();
  EXPECT_FALSE(handed_on.ok());
  EXPECT_EQ(handed_on.error(), "b.gif already exists");
  EXPECT_EQ(handed_on.error_kind(), ErrorKind::Exists);

  EXPECT_TRUE(Result<void>::success().ok());
  EXPECT_EQ(Result<void>::success().error(), "");
}

// GR_TRY hands a failure on at once, with its kind, and the value on success; a move-only value
// moves through, and a Result<void> works the same. `steps` counts how far each call got.
Result<std::unique_ptr<int>> owned_digit(char c) {
  const int digit = GR_TRY(parse_digit(c));
  return std::make_unique<int>(digit);
}
Result<int> sum_of_digits(const std::string& text, int& steps) {
  int sum = 0;
  for (char c : text) {
    sum += *GR_TRY(owned_digit(c));
    ++steps;
  }
  // A sum of 10 or more fails here, before the last ++steps: "99" adds up to 18 after two digits,
  // so steps stays at 2. The kind Exists differs from parse_digit's Failed, which shows that
  // GR_TRY keeps the kind.
  GR_TRY(sum < 10 ? Result<void>::success() : Result<void>(Error{"the sum is too large", ErrorKind::Exists}));
  ++steps;
  return sum;
}

TEST(Result, TryHandsOnTheFirstFailureOrGivesTheValue) {
  struct Case {
    std::string text;
    bool ok;
    // The sum when ok is true, otherwise the steps counted before the failure: "1x3" gives 1, as
    // 'x' stops the loop after one digit.
    int sum_or_steps;
    std::string error;
    ErrorKind kind;
  };
  const Case cases[] = {
      {"123", true, 6, "", ErrorKind::Failed},
      {"", true, 0, "", ErrorKind::Failed},
      {"1x3", false, 1, "'x' is not a digit", ErrorKind::Failed},
      {"x", false, 0, "'x' is not a digit", ErrorKind::Failed},
      {"99", false, 2, "the sum is too large", ErrorKind::Exists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int steps = 0;
    const Result<int> sum = sum_of_digits(c.text, steps);
    ASSERT_EQ(sum.ok(), c.ok) << sum.error();
    if (c.ok) {
      EXPECT_EQ(sum.value(), c.sum_or_steps);
    } else {
      EXPECT_EQ(steps, c.sum_or_steps) << "no step after the failure";
      EXPECT_NE(sum.error().find(c.error), std::string::npos) << sum.error();
      EXPECT_EQ(sum.error_kind(), c.kind);
    }
  }
}

}  // namespace
}  // namespace gr
