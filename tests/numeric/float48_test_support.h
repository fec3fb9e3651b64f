// Operand generators and failure reporting shared by the Float48 tests.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numeric/float48.h"
#include "tests/numeric/float48_reference.h"

namespace float48_test {

using float48_reference::Encode;

inline constexpr uint64_t AllOnes = (uint64_t{1} << 39) - 1;

inline std::string Describe(Float48 v) {
  char text[64];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X (%.17Lg)", v.bytes[0], v.bytes[1],
                v.bytes[2], v.bytes[3], v.bytes[4], v.bytes[5], float48_reference::ToLongDouble(v));
  return text;
}

inline bool Same(Float48 a, Float48 b) {
  return float48_reference::BytesOf(a) == float48_reference::BytesOf(b);
}

// Fractions that sit on carry and rounding boundaries: walking ones, runs of ones from either
// end, and their complements.
inline std::vector<uint64_t> BoundaryFractions() {
  std::vector<uint64_t> f = {
      0, AllOnes, AllOnes - 1, 1, 0x5555555555 & AllOnes, 0x2AAAAAAAAA & AllOnes};
  for (int k = 0; k < 39; ++k) {
    f.push_back(uint64_t{1} << k);                            // walking one
    f.push_back(AllOnes & ~(uint64_t{1} << k));               // walking zero
    f.push_back((uint64_t{1} << k) - 1);                      // ones from the bottom
    f.push_back(AllOnes & ~((uint64_t{1} << (39 - k)) - 1));  // ones from the top
  }
  return f;
}

// A short list for cross products over many exponents.
inline std::vector<uint64_t> FewFractions() {
  return {0,
          1,
          2,
          AllOnes,
          AllOnes - 1,
          uint64_t{1} << 38,
          (uint64_t{1} << 38) + 1,
          (uint64_t{1} << 38) - 1,
          0x5555555555 & AllOnes,
          0x2AAAAAAAAA & AllOnes,
          (uint64_t{1} << 20) - 1,
          AllOnes & ~((uint64_t{1} << 19) - 1)};
}

inline const std::vector<int>& EdgeExponents() {
  static const std::vector<int> Exponents = {1,   2,   3,   64,  65,  127, 128, 129,
                                             130, 131, 168, 200, 253, 254, 255};
  return Exponents;
}

// Zeros: exponent byte 0 with assorted bytes elsewhere, the sign bit among them.
inline std::vector<Float48> Zeros() {
  return {Float48{{0, 0, 0, 0, 0, 0}},
          Float48{{0, 0, 0, 0, 0, 0x80}},
          Float48{{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
          Float48{{0, 0x12, 0x34, 0x56, 0x78, 0x7F}},
          Float48{{0, 1, 0, 0, 0, 0}},
          Float48{{0, 0, 0, 0, 0, 0x40}}};
}

// Random operands of several shapes; the mix makes exact results, ties, cancellation and the
// exponent extremes common rather than one in 2^39.
class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : rng_(seed) {}

  uint64_t Bits(int n) { return n == 0 ? 0 : rng_() >> (64 - n); }
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  uint64_t Fraction() {
    switch (Bits(3)) {
      case 0: {  // a boundary pattern
        static const std::vector<uint64_t> Patterns = BoundaryFractions();
        return Patterns[Bits(32) % Patterns.size()];
      }
      case 1:  // few significant bits: exact products and quotients, ties
        return Bits(39) & ~((uint64_t{1} << Uniform(0, 39)) - 1) & AllOnes;
      case 2:  // a run of ones or zeros at the bottom, as from a near-tie
        return (Bits(1) != 0 ? Bits(39) | ((uint64_t{1} << Uniform(0, 38)) - 1)
                             : Bits(39) & ~((uint64_t{1} << Uniform(0, 38)) - 1)) &
               AllOnes;
      default:
        return Bits(39);
    }
  }

  Float48 WithExponent(int e) {
    if (e == 0) {
      Float48 zero{{0, static_cast<uint8_t>(Bits(8)), static_cast<uint8_t>(Bits(8)),
                    static_cast<uint8_t>(Bits(8)), static_cast<uint8_t>(Bits(8)),
                    static_cast<uint8_t>(Bits(8))}};
      return zero;
    }
    return Encode(Bits(1) != 0, e, Fraction());
  }

  // Any exponent, zero (with garbage) included.
  Float48 Anywhere() { return WithExponent(static_cast<int>(Bits(8))); }

  // An operand that interacts with `a` in addition: exponents within the significand's reach,
  // sometimes sharing a's leading fraction bits so that subtraction cancels deeply.
  Float48 Near(Float48 a) {
    const int ea = a.bytes[0] == 0 ? Uniform(1, 255) : a.bytes[0];
    const int spread = Bits(1) != 0 ? 2 : 43;
    int e = ea + Uniform(-spread, spread);
    e = e < 1 ? 1 : (e > 255 ? 255 : e);
    Float48 b = Encode(Bits(1) != 0, e, Fraction());
    if (Bits(2) == 0 && e == ea) {
      const int keep = Uniform(1, 39);
      const uint64_t fa = float48_reference::Decode(a).significand & AllOnes;
      const uint64_t fb = float48_reference::Decode(b).significand & AllOnes;
      const uint64_t high = AllOnes & ~((uint64_t{1} << (39 - keep)) - 1);
      b = Encode(Bits(1) != 0, e, (fa & high) | (fb & ~high & AllOnes));
    }
    return b;
  }

  // One operand pair: half over the whole range, half close together.
  void Pair(Float48& a, Float48& b) {
    a = Anywhere();
    b = Bits(1) != 0 ? Anywhere() : Near(a);
    if (Bits(1) != 0) {
      std::swap(a, b);
    }
  }

 private:
  std::mt19937_64 rng_;
};

inline bool LongRunRequested() {
  const char* value = std::getenv("FLOAT48_LONG_RUN");
  return value != nullptr && std::string(value) == "1";
}

}  // namespace float48_test
