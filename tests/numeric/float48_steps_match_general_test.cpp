// The Float48 steps (numeric/float48_steps_body.h), which work in 32-bit pieces and estimate
// where they can, against the general Float48 operations they stand for, bit for bit: every
// depth for the perspective factor, remembered or not; the demo's whole range and random
// operands of every size for the screen position; every table index for sine and cosine.
#include <gtest/gtest.h>
#include <stdint.h>

#include <random>

#include "numeric/float48.h"
#include "numeric/real_steps.h"
#include "tests/numeric/steps_check.h"

namespace {

Float48 GeneralFactor(int16_t scale, int16_t depth) {
  return Float48Divide(Float48FromInt(scale), Float48FromInt(depth));
}

int16_t GeneralPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  return static_cast<int16_t>(Float48Round(
      Float48Add(Float48Multiply(factor, Float48FromInt(coordinate)), Float48FromInt(centre))));
}

int16_t GeneralScaled(Float48 (*function)(Float48), int16_t k) {
  const Float48 angle =
      Float48Multiply(Float48Divide(Float48FromInt(k), Float48FromInt(720)), Float48TwoPi);
  return static_cast<int16_t>(Float48Round(Float48Multiply(function(angle), Float48Of1024)));
}

TEST(Float48StepsMatchGeneral, PerspectiveFactorForEveryDepth) {
  steps_check::ExpectFactorForEveryDepth(GeneralFactor);
}

// Factors are remembered per depth for one scale at a time: asking again, and going back and
// forth between scales, must never hand out a factor of another scale.
TEST(Float48StepsMatchGeneral, PerspectiveFactorAcrossScaleChanges) {
  for (const int scale : {300, 300, 299, -300, 300, 1, 0, 300}) {
    for (int depth = -700; depth <= 700; depth += depth % 7 == 0 ? 1 : 3) {
      if (depth == 0) {
        continue;
      }
      const auto s = static_cast<int16_t>(scale);
      const auto d = static_cast<int16_t>(depth);
      ASSERT_TRUE(steps_check::Same(PerspectiveFactor(s, d), GeneralFactor(s, d)))
          << scale << " / " << depth;
      ASSERT_TRUE(steps_check::Same(PerspectiveFactor(s, d), GeneralFactor(s, d)))
          << scale << " / " << depth << " asked again";
    }
  }
}

// Every table index the int16_t can hold, the demo's 0 to 719 among them: the estimate decides
// nearly all of them and the general sine and cosine the rest.
TEST(Float48StepsMatchGeneral, TableEntriesForEveryIndex) {
  for (int k = -32768; k <= 32767; ++k) {
    const auto k16 = static_cast<int16_t>(k);
    ASSERT_EQ(ScaledSine(k16), GeneralScaled(Float48Sin, k16)) << "sine of " << k;
    ASSERT_EQ(ScaledCosine(k16), GeneralScaled(Float48Cos, k16)) << "cosine of " << k;
  }
}

// The demo's standard constants put the divisor (the turned depth plus 220) in 47 to 393; every
// coordinate from -1000 to 1000 at both centres, for the factor the demo itself is handed.
TEST(Float48StepsMatchGeneral, ScreenPositionForEveryDemoDepthAndCoordinate) {
  for (int depth = 47; depth <= 393; ++depth) {
    const Float48 factor = PerspectiveFactor(300, static_cast<int16_t>(depth));
    for (int coordinate = -1000; coordinate <= 1000; ++coordinate) {
      for (const int centre : {160, 100}) {
        const auto c = static_cast<int16_t>(coordinate);
        const auto m = static_cast<int16_t>(centre);
        ASSERT_EQ(ScreenPosition(factor, c, m), GeneralPosition(factor, c, m))
            << "300/" << depth << " * " << coordinate << " + " << centre;
      }
    }
  }
}

// Depths the demo reaches (the turned depth plus 220) and beyond, every coordinate a turned
// dot can have, the two centres and a few others.
TEST(Float48StepsMatchGeneral, ScreenPositionOverTheDemosRange) {
  for (int depth = -600; depth <= 600; ++depth) {
    if (depth == 0) {
      continue;
    }
    const Float48 factor = GeneralFactor(300, static_cast<int16_t>(depth));
    for (int coordinate = -300; coordinate <= 300; ++coordinate) {
      for (const int centre : {160, 100, 0, -7, 32767}) {
        const auto c = static_cast<int16_t>(coordinate);
        const auto m = static_cast<int16_t>(centre);
        ASSERT_EQ(ScreenPosition(factor, c, m), GeneralPosition(factor, c, m))
            << "300/" << depth << " * " << coordinate << " + " << centre;
      }
    }
  }
}

// Random factors of every exponent reach the general path too: products too small for the
// fixed point, sums too large for it, and results that do not fit 16 bits.
TEST(Float48StepsMatchGeneral, ScreenPositionForRandomOperands) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 2000000; ++i) {
    Float48 factor = steps_check::RandomFloat48(random);
    const uint64_t bits = random();
    if (i % 2 == 0) {
      // Half of them near the demo's factors, 2^-8 to 2^16.
      factor.bytes[0] = static_cast<uint8_t>(121 + (bits >> 48) % 24);
    }
    const auto coordinate = static_cast<int16_t>(random());
    const auto centre = static_cast<int16_t>(i % 3 == 0 ? random() : random() % 400);
    ASSERT_EQ(ScreenPosition(factor, coordinate, centre),
              GeneralPosition(factor, coordinate, centre))
        << "exponent " << int{factor.bytes[0]} << ", " << coordinate << ", " << centre;
  }
}

TEST(Float48StepsMatchGeneral, ScreenPositionWhereTheSumVanishesOrHalves) {
  const Float48 oneAndAHalf = GeneralFactor(3, 2);
  struct Case {
    int16_t coordinate, centre, want;
  };
  // 1.5 * -2 + 3 = 0; 1.5 * 1 + 0 = 1.5 goes to 2; 1.5 * -1 + 0 goes to -2; 1.5 * 3 - 5 = -0.5
  // goes to -1.
  for (const Case c : {Case{-2, 3, 0}, Case{1, 0, 2}, Case{-1, 0, -2}, Case{3, -5, -1}}) {
    EXPECT_EQ(ScreenPosition(oneAndAHalf, c.coordinate, c.centre), c.want)
        << c.coordinate << ", " << c.centre;
    EXPECT_EQ(ScreenPosition(oneAndAHalf, c.coordinate, c.centre),
              GeneralPosition(oneAndAHalf, c.coordinate, c.centre));
  }
}

}  // namespace
