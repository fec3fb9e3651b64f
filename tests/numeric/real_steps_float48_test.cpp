// The demo's real-valued steps in their Float48 build.
#include <gtest/gtest.h>
#include <stdint.h>

#include <cmath>
#include <numbers>

#include "numeric/real_steps.h"
#include "tests/numeric/float48_reference.h"
#include "tests/numeric/float48_test_support.h"

namespace {

namespace ref = float48_reference;
using float48_test::Describe;
using float48_test::Same;

// round(sin(k pi / 360) * 1024) and the same for cosine, from long double: no entry lies within
// 0.0016 of a half, far beyond long double's error.
TEST(RealStepsFloat48, TrigTablesMatchTheExactValues) {
  for (int k = 0; k <= 720; ++k) {
    const long double angle = k * std::numbers::pi_v<long double> / 360;
    const auto k16 = static_cast<int16_t>(k);
    EXPECT_EQ(ScaledSine(k16), std::lround(std::sin(angle) * 1024)) << "k = " << k;
    EXPECT_EQ(ScaledCosine(k16), std::lround(std::cos(angle) * 1024)) << "k = " << k;
  }
}

TEST(RealStepsFloat48, PerspectiveFactorIsTheNearestQuotient) {
  float48_test::OperandSource source(41);
  for (int i = 0; i < 100000; ++i) {
    const auto scale = static_cast<int16_t>(source.Bits(16));
    auto depth = static_cast<int16_t>(source.Bits(16));
    if (depth == 0) {
      depth = 1;
    }
    const Float48 want = ref::Divide(ref::FromInt(scale), ref::FromInt(depth));
    const Float48 got = PerspectiveFactor(scale, depth);
    ASSERT_TRUE(Same(got, want)) << scale << " / " << depth << ": " << Describe(got);
  }
}

TEST(RealStepsFloat48, ScreenPositionRoundsEachStep) {
  float48_test::OperandSource source(42);
  for (int i = 0; i < 100000; ++i) {
    const auto scale = static_cast<int16_t>(source.Uniform(-400, 400));
    const auto depth = static_cast<int16_t>(source.Uniform(1, 2000));
    const auto coordinate = static_cast<int16_t>(source.Uniform(-300, 300));
    const auto centre = static_cast<int16_t>(source.Uniform(0, 320));
    const Float48 factor = PerspectiveFactor(scale, depth);
    const Float48 sum =
        ref::Add(ref::Multiply(factor, ref::FromInt(coordinate)), ref::FromInt(centre));
    const auto want = static_cast<int16_t>(ref::RoundToInt(sum));
    ASSERT_EQ(ScreenPosition(factor, coordinate, centre), want)
        << scale << "/" << depth << " * " << coordinate << " + " << centre;
  }
}

// 300/136 rounded to Float48, times 17, rounds to exactly 37.5, which goes away from zero; 300/200
// is exactly 1.5, and 160 - 1.5 = 158.5 goes up to 159.
TEST(RealStepsFloat48, HalvesGoAwayFromZero) {
  const Float48 factor = PerspectiveFactor(300, 136);
  EXPECT_TRUE(Same(Float48Multiply(factor, Float48FromInt(17)), ref::Round(false, 75, -1)));
  EXPECT_EQ(ScreenPosition(factor, 17, 0), 38);
  EXPECT_EQ(ScreenPosition(factor, -17, 0), -38);
  EXPECT_EQ(ScreenPosition(PerspectiveFactor(300, 200), -1, 160), 159);
  EXPECT_EQ(ScreenPosition(PerspectiveFactor(300, 200), 1, -160), -159);
}

}  // namespace
