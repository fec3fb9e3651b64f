// The coprocessor build's passage between extended precision and Float48, and its real steps.
#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "numeric/real_steps.h"
#include "tests/numeric/extended_conversions.h"
#include "tests/numeric/float48_test_support.h"

namespace {

using extended_conversions::ExtendedFromFloat48;
using extended_conversions::Float48FromExtended;
using float48_test::Describe;
using float48_test::Same;

// An extended value from its parts: significand (integer bit included) times 2^(exponent - 63).
long double Extended(bool negative, uint64_t significand, int exponent) {
  const long double magnitude = std::ldexp(static_cast<long double>(significand), exponent - 63);
  return negative ? -magnitude : magnitude;
}

TEST(ExtendedTest, RoundsToTheNearestFloat48WithHalvesAway) {
  std::mt19937_64 random(48);
  // Low 24 bits chosen to land below, on and above the half, and at the extremes.
  const uint64_t tails[] = {0, 1, 0x7FFFFF, 0x800000, 0x800001, 0xFFFFFF};
  const int exponents[] = {-129, -128, -127, -1, 0, 1, 7, 8, 125, 126, 127};
  for (int round = 0; round < 2000; ++round) {
    const uint64_t top = (random() | (uint64_t{1} << 63)) & ~uint64_t{0xFFFFFF};
    const uint64_t candidates[] = {top, top | 0xFFFFFF00000000 | (uint64_t{1} << 63),
                                   ~uint64_t{0} & ~uint64_t{0xFFFFFF}};
    for (uint64_t head : candidates) {
      for (uint64_t tail : tails) {
        for (int exponent : exponents) {
          for (bool negative : {false, true}) {
            const uint64_t significand = head | tail;
            const long double value = Extended(negative, significand, exponent);
            const Float48 expected = float48_reference::Round(negative, significand, exponent - 63);
            const Float48 actual = Float48FromExtended(value);
            ASSERT_TRUE(Same(actual, expected))
                << std::hex << significand << std::dec << " x 2^" << exponent - 63 << ": "
                << Describe(actual) << " instead of " << Describe(expected);
          }
        }
      }
    }
  }
}

TEST(ExtendedTest, ZeroAndValuesFarOutsideTheRange) {
  EXPECT_TRUE(Same(Float48FromExtended(0.0L), float48_reference::Zero()));
  EXPECT_TRUE(Same(Float48FromExtended(-0.0L), float48_reference::Zero()));
  EXPECT_TRUE(Same(Float48FromExtended(1e300L), float48_reference::Largest(false)));
  EXPECT_TRUE(Same(Float48FromExtended(-1e300L), float48_reference::Largest(true)));
  EXPECT_TRUE(Same(Float48FromExtended(1e-300L), float48_reference::Zero()));
}

TEST(ExtendedTest, EveryFloat48WidensExactly) {
  std::mt19937_64 random(87);
  for (int i = 0; i < 200000; ++i) {
    const auto exponent = static_cast<int>(1 + random() % 255);
    const Float48 value =
        float48_test::Encode(random() & 1, exponent, random() & float48_test::AllOnes);
    ASSERT_EQ(ExtendedFromFloat48(value), float48_reference::ToLongDouble(value))
        << Describe(value);
    ASSERT_TRUE(Same(Float48FromExtended(ExtendedFromFloat48(value)), value)) << Describe(value);
  }
  EXPECT_EQ(ExtendedFromFloat48(Float48{{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}), 0.0L);
}

TEST(ExtendedTest, IntegerRoundingSendsHalvesToEven) {
  const struct {
    long double value;
    int32_t rounded;
  } cases[] = {{0.5L, 0},        {1.5L, 2},       {2.5L, 2},     {-0.5L, 0},
               {-1.5L, -2},      {-2.5L, -2},     {158.5L, 158}, {197.5L, 198},
               {0.49999999L, 0}, {2.5000001L, 3}, {-7.25L, -7},  {65536.5L, 65536}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundExtended(c.value), c.rounded) << static_cast<double>(c.value);
  }
}

TEST(ExtendedTest, SineAndCosineAreAccurateOverATurn) {
  for (int k = -800; k <= 1600; ++k) {
    const long double x = static_cast<long double>(k) * 6.28318530717958647692L / 720;
    ASSERT_NEAR(static_cast<double>(ExtendedSine(x)), static_cast<double>(std::sin(x)), 1e-15) << k;
    ASSERT_NEAR(static_cast<double>(ExtendedCosine(x)), static_cast<double>(std::cos(x)), 1e-15)
        << k;
  }
}

// The coprocessor keeps factor * coordinate + centre exact and rounds once, ties to even.
TEST(X87RealStepsTest, WorkedPositions) {
  const Float48 exactOneAndAHalf = PerspectiveFactor(300, 200);
  EXPECT_EQ(ExtendedFromFloat48(exactOneAndAHalf), 1.5L);
  EXPECT_EQ(ScreenPosition(exactOneAndAHalf, -1, 160), 158) << "158.5 goes to the even 158";
  EXPECT_EQ(ScreenPosition(exactOneAndAHalf, 1, 160), 162) << "161.5 goes to the even 162";

  const Float48 justBelow = PerspectiveFactor(300, 136);
  EXPECT_LT(ExtendedFromFloat48(justBelow), 300.0L / 136);
  EXPECT_LT(ExtendedFromFloat48(justBelow) * 17, 37.5L);
  EXPECT_EQ(ScreenPosition(justBelow, 17, 160), 197) << "just below 197.5";

  EXPECT_EQ(ScreenPosition(Float48{}, 123, 160), 160) << "a zero factor leaves the centre";
  EXPECT_EQ(ScreenPosition(PerspectiveFactor(300, 47), 174, 160), 1271) << "far off screen";
}

}  // namespace
