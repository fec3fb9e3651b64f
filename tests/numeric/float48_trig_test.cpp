// Float48 sine and cosine against the C library's long double sinl and cosl of the exact operand.
// long double carries 24 bits more than Float48, so its results stand in for the exact values:
// their own error is below 2^-20 of a Float48 ulp.
#include <gtest/gtest.h>
#include <stdint.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "numeric/float48.h"
#include "tests/numeric/float48_reference.h"
#include "tests/numeric/float48_test_support.h"

namespace {

namespace ref = float48_reference;
using float48_test::Describe;
using float48_test::OperandSource;

// The bound documented in docs/float48.md: the correctly rounded result, except that a value
// within 0.01 ulp of a half may round the other way.
constexpr long double UlpBound = 0.501L;

struct TrigFunction {
  const char* name;
  Float48 (*actual)(Float48);
  long double (*exact)(long double);
};

long double Sinl(long double x) {
  return sinl(x);
}
long double Cosl(long double x) {
  return cosl(x);
}

const TrigFunction Functions[] = {{"Sin", Float48Sin, Sinl}, {"Cos", Float48Cos, Cosl}};

// Names the parameter in test listings and failure messages.
void PrintTo(const TrigFunction& p, std::ostream* os) {
  *os << p.name;
}

class Float48Trig : public testing::TestWithParam<TrigFunction> {
 protected:
  void Check(Float48 x) {
    const TrigFunction& f = GetParam();
    const long double exact = f.exact(ref::ToLongDouble(x));
    const Float48 got = f.actual(x);
    const long double error = ref::UlpError(got, exact);
    if (error > worst_) {
      worst_ = error;
    }
    if (!(error <= UlpBound) && ++failures_ <= 10) {
      ADD_FAILURE() << f.name << "(" << Describe(x) << ") = " << Describe(got) << ", exact "
                    << static_cast<double>(exact) << ": " << static_cast<double>(error) << " ulp";
    }
  }

  void TearDown() override {
    EXPECT_EQ(failures_, 0);
    RecordProperty("worst_ulp_x1e6", static_cast<int>(worst_ * 1e6L));
  }

  long double worst_ = 0;
  int failures_ = 0;
};

INSTANTIATE_TEST_SUITE_P(SinAndCos, Float48Trig, testing::ValuesIn(Functions),
                         [](const testing::TestParamInfo<TrigFunction>& param) {
                           return std::string(param.param.name);
                         });

// Random arguments with |x| < 8, spread over magnitudes down to 2^-40.
TEST_P(Float48Trig, ArgumentsUpToEight) {
  OperandSource source(31);
  for (int i = 0; i < 200000; ++i) {
    Check(ref::Encode(source.Bits(1) != 0, source.Uniform(89, 131), source.Bits(39)));
  }
}

// The Float48 neighbours of multiples of pi/2 up to 8 pi, where the result (or its complement)
// is tiny and depends on every bit of the reduction.
TEST_P(Float48Trig, NearMultiplesOfHalfPi) {
  for (int k = 1; k <= 16; ++k) {
    const long double target = k * std::numbers::pi_v<long double> / 2;
    int binaryExponent;
    std::frexp(target, &binaryExponent);
    const auto significand = static_cast<uint64_t>(std::ldexp(target, 40 - binaryExponent) + 0.5L);
    for (int nudge = -200; nudge <= 200; ++nudge) {
      const uint64_t s = significand + static_cast<uint64_t>(nudge);
      const Float48 x = ref::Round(false, s, binaryExponent - 40);
      Check(x);
      Check(ref::Round(true, s, binaryExponent - 40));
    }
  }
}

// Every exponent, huge arguments included: reduction keeps full precision for all of them.
TEST_P(Float48Trig, EveryExponent) {
  OperandSource source(32);
  for (int e = 1; e <= 255; ++e) {
    for (int i = 0; i < 400; ++i) {
      Check(ref::Encode(source.Bits(1) != 0, e, source.Fraction()));
    }
  }
}

// The angles the demo's table uses: k / 720 of a turn as Float48 computes them.
TEST_P(Float48Trig, TableAngles) {
  for (int k = 0; k <= 720; ++k) {
    Check(Float48Multiply(
        Float48Divide(Float48FromInt(static_cast<int16_t>(k)), Float48FromInt(720)), Float48TwoPi));
  }
}

TEST(Float48Trig, AtZero) {
  for (Float48 zero : float48_test::Zeros()) {
    EXPECT_TRUE(float48_test::Same(Float48Sin(zero), ref::Zero())) << Describe(zero);
    EXPECT_TRUE(float48_test::Same(Float48Cos(zero), Float48FromInt(1))) << Describe(zero);
  }
}

TEST(Float48Trig, OddAndEven) {
  OperandSource source(33);
  for (int i = 0; i < 20000; ++i) {
    const Float48 x = ref::Encode(false, source.Uniform(1, 255), source.Bits(39));
    Float48 minusX = x;
    minusX.bytes[5] |= 0x80;
    Float48 minusSin = Float48Sin(x);
    minusSin.bytes[5] ^= 0x80;
    ASSERT_TRUE(float48_test::Same(Float48Sin(minusX), minusSin)) << Describe(x);
    ASSERT_TRUE(float48_test::Same(Float48Cos(minusX), Float48Cos(x))) << Describe(x);
  }
}

}  // namespace
