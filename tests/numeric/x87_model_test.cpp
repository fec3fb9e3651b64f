// The coprocessor's steps in integer arithmetic (numeric/x87_model.cpp) against the coprocessor
// itself (numeric/real_steps_x87.cpp), bit for bit: everything the demo can hand them, every
// table index, every depth, random operands of every size, and the sums that the coprocessor
// rounds twice.
#include "numeric/x87_model.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <random>

#include "demo/projection.h"
#include "demo/tunables.h"
#include "numeric/real_steps.h"
#include "tests/numeric/cloud_reach.h"
#include "tests/numeric/steps_check.h"

namespace {

// The x87 as a process starts it: extended precision, round to nearest even, every fault masked,
// so that a sum beyond 32 bits is stored as the integer indefinite rather than trapping.
class X87Model : public ::testing::Test {
 protected:
  void SetUp() override { __asm__ volatile("fninit"); }
};

Float48 FactorOf(bool negative, int exponent, uint64_t significand) {
  return float48_internal::PackConstant(negative, exponent, significand);
}

TEST_F(X87Model, TableEntriesForEveryIndex) {
  for (int k = -32768; k <= 32767; ++k) {
    const auto k16 = static_cast<int16_t>(k);
    ASSERT_EQ(x87_model::ScaledSine(k16), ScaledSine(k16)) << "sine of " << k;
    ASSERT_EQ(x87_model::ScaledCosine(k16), ScaledCosine(k16)) << "cosine of " << k;
  }
}

TEST_F(X87Model, PerspectiveFactorForEveryDepth) {
  steps_check::ExpectFactorForEveryDepth(x87_model::PerspectiveFactor);
}

TEST_F(X87Model, PerspectiveFactorForRandomOperands) {
  std::mt19937_64 random(20261225);
  for (int i = 0; i < 2000000; ++i) {
    const auto scale = static_cast<int16_t>(random());
    const auto depth = static_cast<int16_t>(random());
    if (depth == 0) {
      continue;
    }
    ASSERT_TRUE(steps_check::Same(x87_model::PerspectiveFactor(scale, depth),
                                  PerspectiveFactor(scale, depth)))
        << scale << " / " << depth;
  }
}

TEST_F(X87Model, ScreenPositionForEverythingTheCloudReaches) {
  for (int turnedDepth = -TurnedReach; turnedDepth <= TurnedReach; ++turnedDepth) {
    const auto depth = static_cast<int16_t>(turnedDepth + DepthOffset);
    const Float48 factor = PerspectiveFactor(Scale, depth);
    for (int coordinate = -TurnedReach; coordinate <= TurnedReach; ++coordinate) {
      for (const int16_t centre : {CentreColumn, CentreRow}) {
        const auto c = static_cast<int16_t>(coordinate);
        ASSERT_EQ(x87_model::ScreenPosition(factor, c, centre), ScreenPosition(factor, c, centre))
            << "depth " << depth << ", coordinate " << coordinate << ", centre " << centre;
      }
    }
  }
}

// Every exponent, the sign and the significand at random: tiny factors whose product vanishes
// beside the centre, factors whose sum needs more than 64 bits, and sums beyond 32 bits.
TEST_F(X87Model, ScreenPositionForRandomOperands) {
  std::mt19937_64 random(20261226);
  for (int i = 0; i < 4000000; ++i) {
    Float48 factor = steps_check::RandomFloat48(random);
    if (i % 2 == 0) {
      // Half of them where the product and the centre overlap, which the rest rarely reach.
      factor.bytes[0] = static_cast<uint8_t>(100 + random() % 70);
    }
    const auto coordinate = static_cast<int16_t>(random());
    const auto centre = static_cast<int16_t>(random());
    ASSERT_EQ(x87_model::ScreenPosition(factor, coordinate, centre),
              ScreenPosition(factor, coordinate, centre))
        << "exponent " << int{factor.bytes[0]} << ", " << coordinate << ", " << centre;
  }
}

// Sums with 65 significant bits whose fraction lies one bit off a half: the coprocessor rounds
// them to 64 bits, onto the half, and then to the even integer, which rounding once would miss.
TEST_F(X87Model, ScreenPositionRoundsTheSumTwice) {
  struct Case {
    bool negative;
    int exponent;
    uint64_t significand;
    int16_t coordinate;
    int16_t centre;
    int32_t roundedOnce;  // the nearest integer to the exact sum, before its low 16 bits
  };
  const Case cases[] = {
      {false, 119, 936614563607, 6311, 32766, 32777},   // 32776.5 + 2^-49
      {true, 119, 936614563607, -6311, 32766, 32777},   // the same product, signs swapped
      {true, 119, 936614563607, 6311, -32766, -32777},  // its negation
      {false, 118, 835349991587, 7413, 16380, 16385},   // 16385.5 - 2^-50
      {false, 118, 835349991587, -7413, -16380, -16385},
  };
  for (const Case& c : cases) {
    const Float48 factor = FactorOf(c.negative, c.exponent, c.significand);
    const int16_t coprocessor = ScreenPosition(factor, c.coordinate, c.centre);
    EXPECT_NE(coprocessor, static_cast<int16_t>(c.roundedOnce))
        << "not a case of two roundings: " << c.centre;
    EXPECT_EQ(x87_model::ScreenPosition(factor, c.coordinate, c.centre), coprocessor)
        << c.coordinate << ", " << c.centre;
  }
}

TEST_F(X87Model, ScreenPositionHalvesGoToEven) {
  const Float48 oneAndAHalf = PerspectiveFactor(3, 2);
  EXPECT_EQ(x87_model::ScreenPosition(oneAndAHalf, 1, 0), 2);       // 1.5
  EXPECT_EQ(x87_model::ScreenPosition(oneAndAHalf, 3, -5), 0);      // -0.5
  EXPECT_EQ(x87_model::ScreenPosition(oneAndAHalf, -1, 160), 158);  // 158.5
  EXPECT_EQ(x87_model::ScreenPosition(oneAndAHalf, 1, 1), 2);       // 2.5
}

}  // namespace
