// The integer steps that must not depend on a 32-bit int, and the Float48 conversion built on
// them, at the values where a 16-bit int would cut them short.
#include "numeric/integer_width.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include "numeric/float48.h"
#include "tests/numeric/float48_test_support.h"

namespace {

TEST(LeadingZeros32, CountsOverAllThirtyTwoBits) {
  struct Case {
    uint32_t value;
    int zeros;
  };
  const Case cases[] = {
      {1, 31},         {0xFFFF, 16},     {0x10000, 15},    {0x12345, 15},
      {0x7FFFFFFF, 1}, {0x80000000, 0},  {0xFFFFFFFF, 0},  {0x00800001, 8},
      {0x40000000, 1}, {0x0001FFFF, 15}, {0x00008000, 16}, {0x01000000, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeadingZeros32(c.value), c.zeros) << std::hex << c.value;
  }
  // A single bit, and the same bit with every bit below it set.
  for (int k = 0; k < 32; ++k) {
    const uint32_t bit = uint32_t{1} << k;
    EXPECT_EQ(LeadingZeros32(bit), 31 - k) << k;
    EXPECT_EQ(LeadingZeros32(bit | (bit - 1)), 31 - k) << k;
  }
}

TEST(Magnitude16, TakesEveryNegativeValueIncludingTheLowest) {
  struct Case {
    int16_t value;
    uint16_t magnitude;
  };
  const Case cases[] = {
      {0, 0}, {1, 1}, {-1, 1}, {32767, 32767}, {-32767, 32767}, {-32768, 32768}, {-256, 256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Magnitude16(c.value), c.magnitude) << c.value;
  }
}

// The six bytes worked out by hand: exponent byte (129 + the top bit's place), fraction bytes
// least significant first, then the top fraction bits with the sign.
TEST(Float48FromInt, GivesTheWorkedBytesAtTheEndsOfTheRange) {
  struct Case {
    int16_t value;
    uint8_t bytes[6];
  };
  const Case cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {1, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {-1, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
      {-2, {0x82, 0x00, 0x00, 0x00, 0x00, 0x80}},
      {3, {0x82, 0x00, 0x00, 0x00, 0x00, 0x40}},
      {32767, {0x8F, 0x00, 0x00, 0x00, 0xFE, 0x7F}},
      {-32767, {0x8F, 0x00, 0x00, 0x00, 0xFE, 0xFF}},
      {-32768, {0x90, 0x00, 0x00, 0x00, 0x00, 0x80}},
  };
  for (const Case& c : cases) {
    Float48 want;
    for (int b = 0; b < 6; ++b) {
      want.bytes[b] = c.bytes[b];
    }
    const Float48 got = Float48FromInt(c.value);
    EXPECT_TRUE(float48_test::Same(got, want)) << c.value << ": got " << float48_test::Describe(got)
                                               << " want " << float48_test::Describe(want);
  }
}

}  // namespace
