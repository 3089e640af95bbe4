/*
 * Checks that both recording clocks count seconds from the moment they are made, one over an
 * engine time the test moves by hand, the other over real time.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/video/EngineRecordingClock.h"
#include "platform/video/WallRecordingClock.h"

namespace gr {
namespace {

TEST(EngineRecordingClockTest, CountsFromTheTimeItWasMadeAt) {
  double engine_time = 12.5;
  // The lambda captures by reference, so later changes to engine_time reach the clock.
  EngineRecordingClock clock([&] { return engine_time; });
  EXPECT_EQ(clock.seconds(), 0.0);
  engine_time += 1.0 / 30.0;
  EXPECT_NEAR(clock.seconds(), 1.0 / 30.0, 1e-9);
  engine_time = 14.5;
  EXPECT_NEAR(clock.seconds(), 2.0, 1e-9);
}

TEST(EngineRecordingClockTest, RefusesAnEmptyTimeFunction) {
  EXPECT_THROW(EngineRecordingClock(std::function<double()>{}), std::invalid_argument);
}

TEST(WallRecordingClockTest, StartsAtZeroAndNeverGoesBack) {
  WallRecordingClock clock;
  const double first = clock.seconds();
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 1.0);
  EXPECT_GE(clock.seconds(), first);
}

}  // namespace
}  // namespace gr
