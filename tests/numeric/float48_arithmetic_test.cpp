// Float48 conversion, addition, multiplication, division and rounding against the exact model.
#include <gtest/gtest.h>
#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "numeric/float48.h"
#include "tests/numeric/float48_reference.h"
#include "tests/numeric/float48_test_support.h"

namespace {

namespace ref = float48_reference;
using float48_reference::Encode;
using float48_reference::Unsigned128;
using float48_test::AllOnes;
using float48_test::Describe;
using float48_test::OperandSource;
using float48_test::Same;

struct BinaryOperation {
  const char* name;
  Float48 (*actual)(Float48, Float48);
  Float48 (*expected)(Float48, Float48);
};

const BinaryOperation Operations[] = {
    {"Add", Float48Add, ref::Add},
    {"Multiply", Float48Multiply, ref::Multiply},
    {"Divide", Float48Divide, ref::Divide},
};

// Checks many pairs, reporting the first few mismatches in full.
class MismatchLog {
 public:
  explicit MismatchLog(const BinaryOperation& op) : op_(op) {}
  ~MismatchLog() { EXPECT_EQ(mismatches_, 0u) << op_.name << ": mismatches in " << checked_; }

  void Check(Float48 a, Float48 b) {
    ++checked_;
    const Float48 want = op_.expected(a, b);
    const Float48 got = op_.actual(a, b);
    if (!Same(got, want) && ++mismatches_ <= 10) {
      ADD_FAILURE() << op_.name << "(" << Describe(a) << ", " << Describe(b) << ")\n  got  "
                    << Describe(got) << "\n  want " << Describe(want);
    }
  }

 private:
  const BinaryOperation& op_;
  uint64_t checked_ = 0;
  uint64_t mismatches_ = 0;
};

// Names the parameter in test listings and failure messages.
void PrintTo(const BinaryOperation& p, std::ostream* os) {
  *os << p.name;
}

class Float48Operation : public testing::TestWithParam<BinaryOperation> {};

INSTANTIATE_TEST_SUITE_P(AddMultiplyDivide, Float48Operation, testing::ValuesIn(Operations),
                         [](const testing::TestParamInfo<BinaryOperation>& param) {
                           return std::string(param.param.name);
                         });

// Every pairing of edge exponents and boundary fractions, both signs.
TEST_P(Float48Operation, EdgeExponentsAndFractions) {
  std::vector<Float48> values;
  for (int e : float48_test::EdgeExponents()) {
    for (uint64_t f : float48_test::FewFractions()) {
      values.push_back(Encode(false, e, f));
      values.push_back(Encode(true, e, f));
    }
  }
  MismatchLog log(GetParam());
  for (Float48 a : values) {
    for (Float48 b : values) {
      log.Check(a, b);
    }
  }
}

// Walking ones and zeros and runs from either end against each other, at exponent gaps that
// straddle the significand's width.
TEST_P(Float48Operation, BitPatternsAtInteractingExponents) {
  const std::vector<uint64_t> fractions = float48_test::BoundaryFractions();
  MismatchLog log(GetParam());
  for (int gap : {0, 1, 2, 38, 39, 40, 41, 42}) {
    for (int direction : {1, -1}) {
      for (uint64_t fa : fractions) {
        for (uint64_t fb : fractions) {
          const bool negativeB = ((fa ^ fb) & 1) != 0;  // vary signs across the patterns
          log.Check(Encode(false, 140, fa), Encode(negativeB, 140 + direction * gap, fb));
        }
      }
    }
  }
}

TEST_P(Float48Operation, ZeroWhateverItsOtherBytes) {
  OperandSource source(11);
  MismatchLog log(GetParam());
  for (Float48 zero : float48_test::Zeros()) {
    for (Float48 other : float48_test::Zeros()) {
      log.Check(zero, other);
    }
    for (int i = 0; i < 200; ++i) {
      const Float48 x = source.WithExponent(source.Uniform(1, 255));
      log.Check(zero, x);
      log.Check(x, zero);
    }
  }
}

TEST_P(Float48Operation, RandomPairs) {
  OperandSource source(20240601);
  MismatchLog log(GetParam());
  for (int i = 0; i < 1'000'000; ++i) {
    Float48 a;
    Float48 b;
    source.Pair(a, b);
    log.Check(a, b);
  }
}

TEST_P(Float48Operation, LongRandomRun) {
  if (!float48_test::LongRunRequested()) {
    GTEST_SKIP() << "set FLOAT48_LONG_RUN=1 for 10^8 pairs per operation";
  }
  OperandSource source(0x5EED0000 + static_cast<uint64_t>(GetParam().name[0]));
  MismatchLog log(GetParam());
  for (int64_t i = 0; i < 100'000'000; ++i) {
    Float48 a;
    Float48 b;
    source.Pair(a, b);
    log.Check(a, b);
  }
}

// Cases whose results follow directly from the rounding rules, for the model and the code alike.
struct KnownCase {
  const char* what;
  const BinaryOperation& op;
  Float48 a;
  Float48 b;
  Float48 result;
};

Float48 PowerOfTwo(int k, bool negative = false) {
  return Encode(negative, 129 + k, 0);
}

TEST(Float48Rules, KnownResults) {
  const BinaryOperation& add = Operations[0];
  const BinaryOperation& multiply = Operations[1];
  const BinaryOperation& divide = Operations[2];
  const Float48 one = PowerOfTwo(0);
  const Float48 belowOne = Encode(false, 128, AllOnes);  // 1 - 2^-40
  const Float48 largest = ref::Largest(false);
  const KnownCase cases[] = {
      {"1 + 2^-40 ties, away from zero", add, one, PowerOfTwo(-40), Encode(false, 129, 1)},
      {"-1 - 2^-40 ties, away from zero", add, PowerOfTwo(0, true), PowerOfTwo(-40, true),
       Encode(true, 129, 1)},
      {"1 + just under 2^-40", add, one, Encode(false, 129 - 41, AllOnes), one},
      {"1 - 2^-40 is exact", add, one, PowerOfTwo(-40, true), belowOne},
      {"1 - 2^-41 ties below 1, away from zero", add, one, PowerOfTwo(-41, true), one},
      {"1 - 3 * 2^-42 is nearer 1 - 2^-40", add, one, Encode(true, 129 - 41, uint64_t{1} << 38),
       belowOne},
      {"2 - 2^-39 + 2^-40 ties and carries into the exponent", add, Encode(false, 129, AllOnes),
       PowerOfTwo(-40), PowerOfTwo(1)},
      {"x - x is all zero bytes", add, Encode(true, 77, 12345), Encode(false, 77, 12345),
       ref::Zero()},
      {"a sum beyond the range saturates", add, largest, largest, largest},
      {"2^-167 is below 2^-129: zero", add, Encode(false, 1, 1), Encode(true, 1, 0), ref::Zero()},
      {"a product beyond the range saturates", multiply, largest, PowerOfTwo(1), largest},
      {"2^-129 exactly goes to 2^-128", multiply, PowerOfTwo(-64), PowerOfTwo(-65),
       PowerOfTwo(-128)},
      {"just under 2^-129 goes to 0", multiply, Encode(false, 129 - 64, AllOnes), PowerOfTwo(-66),
       ref::Zero()},
      {"between 2^-129 and 2^-128 goes to -2^-128", multiply, Encode(false, 129 - 64, AllOnes),
       PowerOfTwo(-65, true), PowerOfTwo(-128, true)},
      {"3 * (1 + 2^-39) ties, away from zero", multiply, Encode(false, 130, uint64_t{1} << 38),
       Encode(false, 129, 1), Encode(false, 130, (uint64_t{1} << 38) + 2)},
      {"1 / 0", divide, one, ref::Zero(), largest},
      {"-1 / 0", divide, PowerOfTwo(0, true), ref::Zero(), ref::Largest(true)},
      {"1 / 0 with the zero's sign bit set", divide, one, Float48{{0, 0, 0, 0, 0, 0x80}}, largest},
      {"0 / 0", divide, ref::Zero(), ref::Zero(), ref::Zero()},
      {"0 / -5 is all zero bytes", divide, ref::Zero(), Encode(true, 131, uint64_t{1} << 37),
       ref::Zero()},
      {"2^-128 / 2 ties at 2^-129", divide, PowerOfTwo(-128), PowerOfTwo(1), PowerOfTwo(-128)},
      {"1 / 3", divide, one, Encode(false, 130, uint64_t{1} << 38),
       Encode(false, 127, 0x2AAAAAAAAB)},
      {"2^126 / 2^-128 saturates", divide, PowerOfTwo(126), PowerOfTwo(-128), largest},
  };
  for (const KnownCase& c : cases) {
    const Float48 model = c.op.expected(c.a, c.b);
    EXPECT_TRUE(Same(model, c.result)) << "model, " << c.what << ": " << Describe(model);
    const Float48 got = c.op.actual(c.a, c.b);
    EXPECT_TRUE(Same(got, c.result))
        << c.what << ": got " << Describe(got) << " want " << Describe(c.result);
  }
}

// Sums whose exact value lies half an ulp from two neighbours: the smaller operand's bits below
// the larger one's last place (or, when a difference drops a binade, below the place after it)
// are 100...0. Operands one unit of the smaller to either side are checked with them.
TEST(Float48Ties, Addition) {
  OperandSource source(7);
  MismatchLog log(Operations[0]);
  for (int gap = 1; gap <= 41; ++gap) {
    for (int i = 0; i < 400; ++i) {
      const int ea = source.Uniform(1 + gap, 255);
      const uint64_t fa = i % 4 == 0 ? 0 : source.Fraction();  // powers of two lose a binade
      const Float48 a = Encode(source.Bits(1) != 0, ea, fa);
      const int low = i % 2 == 0 ? gap : gap - 1;  // the tie place: a's ulp, or half of it
      uint64_t sb = uint64_t{1} << 39;
      if (low >= 1 && low <= 39) {
        sb |= source.Bits(39);
        sb = (sb & ~((uint64_t{1} << low) - 1)) | (uint64_t{1} << (low - 1));
      }
      for (int nudge : {0, 1, -1}) {
        const uint64_t s = sb + static_cast<uint64_t>(nudge);
        log.Check(a, Encode(source.Bits(1) != 0, ea - gap, s & AllOnes));
      }
    }
  }
}

// odd * 2^p times odd * 2^q has its lowest one at 2^(p+q): a tie when that is the half-ulp place,
// 2^38 for products below 2^79 and 2^39 above. Operands one ulp to either side are checked too.
TEST(Float48Ties, Multiplication) {
  OperandSource source(8);
  MismatchLog log(Operations[1]);
  int ties = 0;
  for (int total : {38, 39}) {
    for (int p = 0; p <= total; ++p) {
      const int q = total - p;
      for (int i = 0; i < 150; ++i) {
        const uint64_t alpha = (uint64_t{1} << (39 - p)) | source.Bits(39 - p) | 1;
        const uint64_t beta = (uint64_t{1} << (39 - q)) | source.Bits(39 - q) | 1;
        const uint64_t sa = alpha << p;
        const uint64_t sb = beta << q;
        const bool high = Unsigned128{sa} * sb >= (Unsigned128{1} << 79);
        if (high == (total == 39)) {
          ++ties;
        }
        const int ea = source.Uniform(65, 190);
        const int eb = source.Uniform(65, 190);
        for (int nudge : {0, 1, -1}) {
          const uint64_t fa = (sa + static_cast<uint64_t>(nudge)) & AllOnes;
          log.Check(Encode(source.Bits(1) != 0, ea, fa),
                    Encode(source.Bits(1) != 0, eb, sb & AllOnes));
        }
      }
    }
  }
  EXPECT_GT(ties, 2000);  // the construction does produce ties
}

// Products just below 2^79 (in significand units) that round up to a power of two, carrying
// into the exponent.
TEST(Float48Ties, MultiplicationCarriesIntoExponent) {
  OperandSource source(9);
  int found = 0;
  for (int i = 0; i < 20000 && found < 2000; ++i) {
    const uint64_t sa = (uint64_t{1} << 39) | source.Bits(39);
    const Unsigned128 floorTarget = (Unsigned128{1} << 79) - (Unsigned128{1} << 38);
    const uint64_t sb = static_cast<uint64_t>((floorTarget + sa - 1) / sa);
    if (sb >= (uint64_t{1} << 40) || Unsigned128{sa} * sb >= (Unsigned128{1} << 79)) {
      continue;
    }
    ++found;
    const Float48 a = Encode(false, 129, sa & AllOnes);
    const Float48 b = Encode(true, 129, sb & AllOnes);
    const Float48 got = Float48Multiply(a, b);
    EXPECT_TRUE(Same(got, PowerOfTwo(1, true)))
        << Describe(a) << " * " << Describe(b) << " = " << Describe(got);
  }
  EXPECT_GT(found, 100);
}

TEST(Float48FromInt, EveryInt16) {
  int mismatches = 0;
  for (int32_t v = -32768; v <= 32767; ++v) {
    const Float48 got = Float48FromInt(static_cast<int16_t>(v));
    const Float48 want = ref::FromInt(static_cast<int16_t>(v));
    if (!Same(got, want) && ++mismatches <= 10) {
      ADD_FAILURE() << v << ": got " << Describe(got) << " want " << Describe(want);
    }
    if (ref::ToLongDouble(got) != static_cast<long double>(v) && ++mismatches <= 10) {
      ADD_FAILURE() << v << ": value " << Describe(got);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Float48Constants, AreTheValuesTheyName) {
  EXPECT_TRUE(Same(Float48Of1024, Float48FromInt(1024)));
  // 2 pi to within half an ulp (2^-38 in [4, 8)): the nearest Float48.
  const long double twoPi = 6.283185307179586476925286766559L;
  EXPECT_LE(std::fabs(ref::ToLongDouble(Float48TwoPi) - twoPi), std::ldexp(1.0L, -38));
  EXPECT_EQ(Float48TwoPi.bytes[0], 0x83);
}

// Round: the nearest integer with halves away from zero, modulo 2^32.
TEST(Float48Round, Cases) {
  struct Case {
    Float48 x;
    int32_t result;
  };
  auto value = [](bool negative, uint64_t n, int x) { return ref::Round(negative, n, x); };
  const Case cases[] = {
      {ref::Zero(), 0},
      {Float48{{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, 0},
      {value(false, 1, -1), 1},                         // 0.5
      {value(true, 1, -1), -1},                         // -0.5
      {value(false, 5, -1), 3},                         // 2.5
      {value(true, 5, -1), -3},                         // -2.5
      {value(false, 3, -2), 1},                         // 0.75
      {value(false, 1, -2), 0},                         // 0.25
      {value(false, (uint64_t{1} << 40) - 1, -41), 0},  // just under 0.5
      {value(false, (uint64_t{1} << 31) - 1, 0), 2147483647},
      {value(false, (uint64_t{1} << 32) - 1, -1), INT32_MIN},  // 2^31 - 0.5 rounds to 2^31
      {value(true, (uint64_t{1} << 32) - 1, -1), INT32_MIN},   // -(2^31 - 0.5)
      {value(true, (uint64_t{1} << 33) - 1, -1), 0},           // -(2^32 - 0.5)
      {value(false, (uint64_t{1} << 32) + 3, 0), 3},
      {value(true, (uint64_t{1} << 32) + 3, 0), -3},
      {value(false, (uint64_t{1} << 39) + 1, 1), 2},  // 2^40 + 2
      {value(false, 1, 32), 0},
      {value(false, 3, 31), INT32_MIN},
      {value(false, 1, 127), 0},
      {ref::Largest(true), 0},
      {value(false, 1, -128), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ref::RoundToInt(c.x), c.result) << "model: " << Describe(c.x);
    EXPECT_EQ(Float48Round(c.x), c.result) << Describe(c.x);
  }
}

TEST(Float48Round, HalvesAndNeighboursBothSigns) {
  OperandSource source(12);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    // k + 1/2 and one unit of a 2^-d grid to either side, for k up to about 2^38.
    const int d = source.Uniform(1, 40 - 1 - source.Uniform(0, 38));
    const uint64_t k = source.Bits(39 - d);
    const uint64_t half = (2 * k + 1) << (d - 1);
    const bool negative = source.Bits(1) != 0;
    for (int nudge : {0, 1, -1}) {
      const Float48 x = ref::Round(negative, half + static_cast<uint64_t>(nudge), -d);
      const int32_t want = ref::RoundToInt(x);
      const int32_t got = Float48Round(x);
      if (got != want && ++mismatches <= 10) {
        ADD_FAILURE() << Describe(x) << ": got " << got << " want " << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Float48Round, EveryExponent) {
  OperandSource source(13);
  int mismatches = 0;
  for (int e = 0; e <= 255; ++e) {
    for (int i = 0; i < 2000; ++i) {
      const Float48 x = source.WithExponent(e);
      const int32_t want = ref::RoundToInt(x);
      const int32_t got = Float48Round(x);
      if (got != want && ++mismatches <= 10) {
        ADD_FAILURE() << Describe(x) << ": got " << got << " want " << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
