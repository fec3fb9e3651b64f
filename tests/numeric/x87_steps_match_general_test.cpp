// The x87 per-dot steps (numeric/real_steps_x87.cpp), which work on the extended value's words,
// against the general passage through extended precision they stand for
// (tests/numeric/extended_conversions.h), bit for bit.
#include <gtest/gtest.h>
#include <stdint.h>

#include <random>

#include "numeric/real_steps.h"
#include "tests/numeric/extended_conversions.h"
#include "tests/numeric/steps_check.h"

namespace {

Float48 GeneralFactor(int16_t scale, int16_t depth) {
  return extended_conversions::Float48FromExtended(static_cast<long double>(scale) /
                                                   static_cast<long double>(depth));
}

int16_t GeneralPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  return static_cast<int16_t>(RoundExtended(extended_conversions::ExtendedFromFloat48(factor) *
                                                static_cast<long double>(coordinate) +
                                            static_cast<long double>(centre)));
}

TEST(X87StepsMatchGeneral, PerspectiveFactorForEveryDepth) {
  steps_check::ExpectFactorForEveryDepth(GeneralFactor);
}

// Factors of the demo's size and far beyond, as long as the position fits the 32-bit integer
// the coprocessor rounds to.
TEST(X87StepsMatchGeneral, ScreenPositionForRandomOperands) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 2000000; ++i) {
    Float48 factor = steps_check::RandomFloat48(random);
    const uint64_t bits = random();
    factor.bytes[0] = static_cast<uint8_t>(i % 100 == 0 ? 0 : 100 + (bits >> 48) % 44);
    const auto coordinate = static_cast<int16_t>(random());
    const auto centre = static_cast<int16_t>(random());
    ASSERT_EQ(ScreenPosition(factor, coordinate, centre),
              GeneralPosition(factor, coordinate, centre))
        << "exponent " << int{factor.bytes[0]} << ", " << coordinate << ", " << centre;
  }
}

TEST(X87StepsMatchGeneral, ScreenPositionHalvesGoToEven) {
  const Float48 oneAndAHalf = GeneralFactor(3, 2);
  EXPECT_EQ(ScreenPosition(oneAndAHalf, 1, 0), 2);       // 1.5
  EXPECT_EQ(ScreenPosition(oneAndAHalf, 3, -5), 0);      // -0.5
  EXPECT_EQ(ScreenPosition(oneAndAHalf, -1, 160), 158);  // 158.5
}

}  // namespace
