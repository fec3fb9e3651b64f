// The rotation's unscaled sums as the 386 and host builds have them, told that the quotient fits
// 16 bits, against the sum worked out in 64 bits with the truncating division and the low 16
// bits kept: at the corners of the range they are given and over a large random set inside it.
#include "numeric/unscaled_products.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <random>

namespace {

using unscaled_products::CoordinateBound;

int16_t Expected(int16_t a, int16_t x, int16_t b, int16_t y, int sign) {
  const int64_t sum = int64_t{a} * x + sign * (int64_t{b} * y);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(sum / 1024)));
}

void ExpectBoth(int16_t a, int16_t x, int16_t b, int16_t y) {
  ASSERT_EQ(UnscaledSum(a, x, b, y), Expected(a, x, b, y, 1))
      << a << " " << x << " " << b << " " << y;
  ASSERT_EQ(UnscaledDifference(a, x, b, y), Expected(a, x, b, y, -1))
      << a << " " << x << " " << b << " " << y;
}

TEST(UnscaledProducts, CornersOfTheRange) {
  const int16_t factors[] = {-1024, -1023, -1, 0, 1, 1023, 1024};
  const int16_t values[] = {-CoordinateBound,    -CoordinateBound + 1, -1024, -1, 0, 1, 1023, 1024,
                            CoordinateBound - 1, CoordinateBound};
  for (const int16_t a : factors) {
    for (const int16_t b : factors) {
      for (const int16_t x : values) {
        for (const int16_t y : values) {
          ExpectBoth(a, x, b, y);
        }
      }
    }
  }
}

TEST(UnscaledProducts, RandomOperandsInTheRange) {
  std::mt19937 generator(20270105);
  std::uniform_int_distribution<int> factor(-1024, 1024);
  std::uniform_int_distribution<int> value(-CoordinateBound, CoordinateBound);
  for (int i = 0; i < 1000000; ++i) {
    ExpectBoth(static_cast<int16_t>(factor(generator)), static_cast<int16_t>(value(generator)),
               static_cast<int16_t>(factor(generator)), static_cast<int16_t>(value(generator)));
  }
}

}  // namespace
