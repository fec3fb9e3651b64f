// An exact model of Float48 arithmetic for the tests, written for clarity rather than speed: each
// operation forms its exact result as (-1)^negative * (n + f) * 2^x with an integer n and a
// fraction 0 <= f < 1, and rounds that once. Rounding to nearest with ties away from zero looks
// only at n as long as n has more bits than the significand: the remainder below the rounding
// place is at least half exactly when its whole part is, so f is never needed.
#pragma once

#include <stdint.h>

#include <array>
#include <cmath>

#include "numeric/float48.h"

namespace float48_reference {

__extension__ typedef unsigned __int128 Unsigned128;  // host-only: the tests run on x86-64

// value = (-1)^negative * significand * 2^exponent, significand in [2^39, 2^40) unless zero.
struct Decoded {
  bool zero;
  bool negative;
  uint64_t significand;
  int exponent;
};

inline Decoded Decode(Float48 v) {
  Decoded d{};
  d.zero = v.bytes[0] == 0;
  d.negative = (v.bytes[5] & 0x80) != 0;
  uint64_t fraction = v.bytes[5] & 0x7F;
  for (int i = 4; i >= 1; --i) {
    fraction = (fraction << 8) | v.bytes[i];
  }
  d.significand = fraction | (uint64_t{1} << 39);
  d.exponent = v.bytes[0] - 129 - 39;
  return d;
}

// The Float48 with biased exponent e (1..255), 39-bit fraction and sign.
inline Float48 Encode(bool negative, int e, uint64_t fraction) {
  Float48 v{};
  v.bytes[0] = static_cast<uint8_t>(e);
  for (int i = 1; i <= 5; ++i) {
    v.bytes[i] = static_cast<uint8_t>(fraction >> (8 * (i - 1)));
  }
  v.bytes[5] = static_cast<uint8_t>((v.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return v;
}

inline Float48 Zero() {
  return Float48{};
}

inline Float48 Largest(bool negative) {
  return Encode(negative, 255, (uint64_t{1} << 39) - 1);
}

inline int BitLength(Unsigned128 n) {
  int length = 0;
  while (n != 0) {
    ++length;
    n >>= 1;
  }
  return length;
}

// The Float48 nearest (-1)^negative * (n + f) * 2^x, ties away from zero; callers give n of more
// than 40 bits whenever f may be non-zero.
inline Float48 Round(bool negative, Unsigned128 n, int x) {
  if (n == 0) {
    return Zero();
  }
  const int length = BitLength(n);
  // 2^(length-1+x) <= value < 2^(length+x).
  int e = length - 1 + x + 129;
  if (e <= 0) {
    // Below 2^-128: 2^-128 is nearer than 0 from 2^-129 (inclusive) up.
    return e == 0 ? Encode(negative, 1, 0) : Zero();
  }
  uint64_t significand;
  if (length > 40) {
    const int drop = length - 40;
    const Unsigned128 rest = n & ((Unsigned128{1} << drop) - 1);
    const Unsigned128 half = Unsigned128{1} << (drop - 1);
    significand = static_cast<uint64_t>(n >> drop) + (rest >= half ? 1 : 0);
    if (significand == (uint64_t{1} << 40)) {
      significand >>= 1;
      ++e;
    }
  } else {
    significand = static_cast<uint64_t>(n) << (40 - length);
  }
  if (e > 255) {
    return Largest(negative);
  }
  return Encode(negative, e, significand & ((uint64_t{1} << 39) - 1));
}

inline Float48 FromInt(int16_t value) {
  const int32_t v = value;
  return Round(v < 0, static_cast<Unsigned128>(v < 0 ? -v : v), 0);
}

inline Float48 Add(Float48 a, Float48 b) {
  const Decoded da = Decode(a);
  const Decoded db = Decode(b);
  if (da.zero && db.zero) {
    return Zero();
  }
  if (db.zero) {
    return Round(da.negative, da.significand, da.exponent);
  }
  if (da.zero) {
    return Round(db.negative, db.significand, db.exponent);
  }
  const Decoded& big = da.exponent >= db.exponent ? da : db;
  const Decoded& small = da.exponent >= db.exponent ? db : da;
  // Units of 2^(big.exponent - 87): the larger operand is exact in 127 bits; the smaller is
  // split into whole units and whether a fraction of one remains.
  constexpr int Spare = 87;
  const Unsigned128 wholeBig = Unsigned128{big.significand} << Spare;
  const int gap = big.exponent - small.exponent;
  Unsigned128 wholeSmall;
  bool fraction = false;
  if (gap <= Spare) {
    wholeSmall = Unsigned128{small.significand} << (Spare - gap);
  } else if (gap - Spare >= 40) {
    wholeSmall = 0;
    fraction = true;
  } else {
    const int drop = gap - Spare;
    wholeSmall = small.significand >> drop;
    fraction = (small.significand & ((uint64_t{1} << drop) - 1)) != 0;
  }
  const int x = big.exponent - Spare;
  if (big.negative == small.negative) {
    return Round(big.negative, wholeBig + wholeSmall, x);
  }
  if (wholeBig >= wholeSmall) {
    // big - (wholeSmall + f) = (big - wholeSmall - 1) + (1 - f) when f > 0.
    return Round(big.negative, wholeBig - wholeSmall - (fraction ? 1 : 0), x);
  }
  return Round(small.negative, wholeSmall - wholeBig, x);  // gap 0: exact
}

inline Float48 Multiply(Float48 a, Float48 b) {
  const Decoded da = Decode(a);
  const Decoded db = Decode(b);
  if (da.zero || db.zero) {
    return Zero();
  }
  return Round(da.negative != db.negative, Unsigned128{da.significand} * db.significand,
               da.exponent + db.exponent);
}

inline Float48 Divide(Float48 a, Float48 b) {
  const Decoded da = Decode(a);
  const Decoded db = Decode(b);
  if (db.zero) {
    return da.zero ? Zero() : Largest(da.negative);  // zero is unsigned
  }
  const bool negative = da.negative != db.negative;
  if (da.zero) {
    return Zero();
  }
  constexpr int QuotientBits = 80;  // quotient of at least 80 bits
  const Unsigned128 dividend = Unsigned128{da.significand} << QuotientBits;
  return Round(negative, dividend / db.significand, da.exponent - db.exponent - QuotientBits);
}

// The nearest integer, halves away from zero, modulo 2^32.
inline int32_t RoundToInt(Float48 v) {
  const Decoded d = Decode(v);
  if (d.zero) {
    return 0;
  }
  uint32_t magnitude;
  if (d.exponent >= 0) {
    magnitude =
        d.exponent >= 32 ? 0 : static_cast<uint32_t>(Unsigned128{d.significand} << d.exponent);
  } else if (-d.exponent >= 100) {
    magnitude = 0;
  } else {
    const int shift = -d.exponent;
    // floor(value + 1/2) = floor((2 * significand + 2^shift) / 2^(shift + 1)).
    const Unsigned128 twice = (Unsigned128{d.significand} << 1) + (Unsigned128{1} << shift);
    magnitude = static_cast<uint32_t>(twice >> (shift + 1));
  }
  return static_cast<int32_t>(d.negative ? 0u - magnitude : magnitude);
}

// Every Float48 is exact in long double.
inline long double ToLongDouble(Float48 v) {
  const Decoded d = Decode(v);
  if (d.zero) {
    return 0.0L;
  }
  const long double magnitude = std::ldexp(static_cast<long double>(d.significand), d.exponent);
  return d.negative ? -magnitude : magnitude;
}

// |actual - exact| in units of the last place of the Float48 binade that holds exact.
inline long double UlpError(Float48 actual, long double exact) {
  int binaryExponent;
  std::frexp(exact, &binaryExponent);  // exact in [2^(binaryExponent-1), 2^binaryExponent)
  const long double ulp = std::ldexp(1.0L, binaryExponent - 1 - 39);
  return std::fabs(ToLongDouble(actual) - exact) / ulp;
}

inline std::array<uint8_t, 6> BytesOf(Float48 v) {
  std::array<uint8_t, 6> bytes;
  for (int i = 0; i < 6; ++i) {
    bytes[i] = v.bytes[i];
  }
  return bytes;
}

}  // namespace float48_reference
