// The fixed-point position estimate against the exact step of the build it is linked with: where
// it decides, it must give what the exact step gives, and it must leave every position the two
// builds' rules for a half could round apart to the exact step.
#include "numeric/position_estimate.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <random>

#include "numeric/real_steps.h"
#include "tests/numeric/steps_check.h"

namespace {

using float48_internal::Bias;
using float48_internal::PackConstant;

void ExpectAgreement(Float48 factor, int16_t coordinate, int16_t centre) {
  int32_t multiplier;
  if (!MakePositionMultiplier(factor, multiplier)) {
    return;
  }
  const position_estimate::Estimate estimate = EstimatePosition(multiplier, coordinate, centre);
  if (position_estimate::Decides(estimate)) {
    ASSERT_EQ(position_estimate::PositionIn(estimate), ScreenPosition(factor, coordinate, centre))
        << "exponent " << int{factor.bytes[0]} << ", " << coordinate << ", " << centre;
  }
}

// Every factor the demo's depths give with the standard scale and others, every coordinate a
// turned dot can have and more, at both centres and a few others.
TEST(PositionEstimate, AgreesWithTheExactStepForEveryDepthAndCoordinate) {
  for (const int scale : {300, 299, -300}) {
    for (int depth = -600; depth <= 600; ++depth) {
      if (depth == 0) {
        continue;
      }
      const Float48 factor =
          PerspectiveFactor(static_cast<int16_t>(scale), static_cast<int16_t>(depth));
      for (int coordinate = -1000; coordinate <= 1000; ++coordinate) {
        for (const int centre : {160, 100, 0, -7, 32767}) {
          ExpectAgreement(factor, static_cast<int16_t>(coordinate), static_cast<int16_t>(centre));
          if (HasFatalFailure()) {
            return;
          }
        }
      }
    }
  }
}

// Random factors of every exponent the multiplier takes, and the largest coordinates, where the
// estimate's error is largest.
TEST(PositionEstimate, AgreesWithTheExactStepForRandomOperands) {
  std::mt19937_64 random(20261225);
  for (int i = 0; i < 2000000; ++i) {
    Float48 factor = steps_check::RandomFloat48(random);
    factor.bytes[0] = static_cast<uint8_t>(100 + random() % 32);
    const auto coordinate = static_cast<int16_t>(i % 4 == 0 ? 32767 - i % 3 : random());
    const auto centre = static_cast<int16_t>(i % 3 == 0 ? random() : random() % 400);
    ExpectAgreement(factor, coordinate, centre);
    if (HasFatalFailure()) {
      return;
    }
  }
}

struct Position {
  const char* what;
  int16_t scale, depth, coordinate, centre;
  bool decided;
  int16_t position;  // when decided
};

// Worked out by hand: a value at or within a Float48 rounding of a half is left to the exact
// step, as the builds may round it apart; any other is decided.
const Position Positions[] = {
    {"exact half, 158.5", 300, 200, -1, 160, false, 0},
    {"exact half, 0.5", 1, 2, 1, 0, false, 0},
    {"exact half off screen, 407.5", 300, 120, 99, 160, false, 0},
    {"just below 37.5, a half in Float48", 300, 136, 17, 160, false, 0},
    {"a whole number", 300, 300, 5, 160, true, 165},
    {"a quarter above", 300, 1200, 1, 100, true, 100},
    {"a quarter below the centre", -300, 1200, 1, 100, true, 100},
    {"three quarters below", 300, 400, -1, 0, true, -1},
    {"the largest coordinate", 1, 4, 32767, 0, true, 8192},
    {"the least coordinate", 3, 2, -32768, 32767, true, -16385},
};

void PrintTo(const Position& position, std::ostream* out) {
  *out << position.what;
}

class PositionEstimateCase : public ::testing::TestWithParam<Position> {};

TEST_P(PositionEstimateCase, DecidesOnlyFarFromAHalf) {
  const Position& c = GetParam();
  int32_t multiplier;
  ASSERT_TRUE(MakePositionMultiplier(PerspectiveFactor(c.scale, c.depth), multiplier));
  const position_estimate::Estimate estimate = EstimatePosition(multiplier, c.coordinate, c.centre);
  ASSERT_EQ(position_estimate::Decides(estimate), c.decided);
  if (c.decided) {
    EXPECT_EQ(position_estimate::PositionIn(estimate), c.position);
  } else {
    EXPECT_EQ(estimate, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(WorkedPositions, PositionEstimateCase, ::testing::ValuesIn(Positions));

// floor(|f| * 2^28) with the sign of f, for |f| below 8.
TEST(PositionEstimate, MultiplierTakesFactorsBelowEight) {
  struct Case {
    Float48 factor;
    bool taken;
    int32_t multiplier;
  };
  const Case cases[] = {
      {Float48{}, true, 0},
      {PackConstant(false, Bias, 0), true, int32_t{1} << 28},                      // 1
      {PackConstant(true, Bias, uint64_t{1} << 38), true, -(3 << 27)},             // -1.5
      {PackConstant(false, Bias + 2, (uint64_t{1} << 39) - 1), true, 0x7FFFFFFF},  // below 8
      {PackConstant(false, Bias + 3, 0), false, 0},                                // 8
      {PackConstant(true, Bias + 3, 0), false, 0},                                 // -8
      {PackConstant(false, Bias - 28, 0), true, 1},                                // 2^-28
      {PackConstant(false, Bias - 29, (uint64_t{1} << 39) - 1), true, 0},          // below 2^-28
      {PackConstant(false, 1, 0), true, 0},                                        // the least
  };
  for (const Case& c : cases) {
    int32_t multiplier = 12345;
    EXPECT_EQ(MakePositionMultiplier(c.factor, multiplier), c.taken)
        << "exponent " << int{c.factor.bytes[0]};
    if (c.taken) {
      EXPECT_EQ(multiplier, c.multiplier) << "exponent " << int{c.factor.bytes[0]};
    }
  }
}

}  // namespace
