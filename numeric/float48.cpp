// Float48 arithmetic in integers only: this file is also built for 16-bit real mode on a 386 with
// no coprocessor and no C runtime, so it uses no floating point, no library calls and nothing
// that GCC lowers to a libgcc helper (no 64-bit division, no 128-bit integers).
#include "numeric/float48.h"

using float48_internal::Bias;
using float48_internal::Bits;
using float48_internal::ExponentMask;
using float48_internal::FromBits;
using float48_internal::RoundPack;
using float48_internal::SignBit;
using float48_internal::Significand;
using float48_internal::UnitExponent;

namespace {

// The high half of a 64 x 64-bit product, exactly, from 32 x 32 -> 64-bit pieces.
uint64_t MulHigh(uint64_t a, uint64_t b) {
  const uint64_t al = a & 0xFFFFFFFFu;
  const uint64_t ah = a >> 32;
  const uint64_t bl = b & 0xFFFFFFFFu;
  const uint64_t bh = b >> 32;
  const uint64_t ll = al * bl;
  const uint64_t lh = al * bh;
  const uint64_t hl = ah * bl;
  const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return ah * bh + (lh >> 32) + (hl >> 32) + (mid >> 32);
}

// Rounds a positive value m * 2^x, m != 0, to the nearest Float48 with the given sign.
Float48 RoundScaled(uint64_t sign, uint64_t m, int x) {
  const int lz = __builtin_clzll(m);
  m <<= lz;
  // m now in [2^63, 2^64): the value lies in [2^(63+x-lz), 2^(64+x-lz)).
  return FromBits(RoundPack(sign, Bias + 63 + x - lz, m >> 23));
}

// The bits of 2/pi after the binary point, preceded by 64 zero bits so that a window can start
// up to 63 places before the first of them: reduction needs the window to begin two places above
// the argument's units, wherever the argument's exponent puts them.
// The largest exponent reads up to word 10: 2/pi to 288 bits.
constexpr uint32_t TwoOverPi[11] = {
    0,          0,          0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
    0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A,
};

// pi/2 * 2^63, rounded.
constexpr uint64_t HalfPi = 0xC90FDAA22168C235u;

// Scaled reciprocal factorials for the Taylor series, 2^62 / n!, rounded. The series are summed to
// terms far below 2^-60 of the result on |r| <= pi/4, so no fitted coefficients are needed.
constexpr uint64_t InverseFactorial(int n) {
  uint64_t f = 1;
  for (int i = 2; i <= n; ++i) {
    f *= static_cast<uint64_t>(i);
  }
  return ((uint64_t{1} << 62) + f / 2) / f;
}

constexpr int SineTerms = 9;     // r^0 .. r^16 / 17! of sin(r) / r
constexpr int CosineTerms = 10;  // r^0 .. r^18 / 18! of cos(r)

struct SeriesCoefficients {
  uint64_t sine[SineTerms];
  uint64_t cosine[CosineTerms];
};

constexpr SeriesCoefficients MakeSeries() {
  SeriesCoefficients c{};
  for (int n = 0; n < SineTerms; ++n) {
    c.sine[n] = InverseFactorial(2 * n + 1);
  }
  for (int n = 0; n < CosineTerms; ++n) {
    c.cosine[n] = InverseFactorial(2 * n);
  }
  return c;
}

constexpr SeriesCoefficients Series = MakeSeries();

// Sum_n (-1)^n c[n] z^n for z in [0, 1) as a 0.64 fixed-point fraction and c in 2.62 fixed
// point; the result is in 2.62 fixed point. Each partial sum stays positive because the
// coefficients fall faster than z could shrink them.
uint64_t AlternatingSeries(const uint64_t* c, int terms, uint64_t z) {
  uint64_t sum = c[terms - 1];
  for (int n = terms - 2; n >= 0; --n) {
    sum = c[n] - MulHigh(sum, z);
  }
  return sum;
}

// |x| = q * pi/2 + r with |r| <= pi/4: the quadrant q modulo 4 and r as (-1)^negative * m * 2^x,
// m normalised to [2^63, 2^64), or m = 0 when r is zero.
struct Reduced {
  unsigned quadrant;
  bool negative;
  uint64_t m;
  int x;
};

Reduced Reduce(uint64_t w) {
  const int e = static_cast<int>(w & ExponentMask);
  const uint64_t m = Significand(w);
  // |x| = m * 2^(e - UnitExponent), or (m << 24) * 2^(e - UnitExponent - 24) normalised.
  if (e < Bias - 1) {  // |x| < 1/2: already reduced
    return {0, false, m << 24, e - UnitExponent - 24};
  }
  // |x| * 2/pi * 2^128, modulo 2^130, from the 192 bits of 2/pi that start where the
  // contribution drops below four whole quadrants (Payne and Hanek's method).
  const int start = e - UnitExponent + 62;
  const int word = start >> 5;
  const int shift = start & 31;
  uint32_t window[6];  // least significant first
  for (int k = 0; k < 6; ++k) {
    const uint32_t high = TwoOverPi[word + k];
    const uint32_t low = TwoOverPi[word + k + 1];
    window[5 - k] = shift == 0 ? high : (high << shift) | (low >> (32 - shift));
  }
  uint32_t product[8] = {};
  const uint32_t digits[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
  for (int i = 0; i < 2; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 6; ++j) {
      const uint64_t t = uint64_t{digits[i]} * window[j] + product[i + j] + carry;
      product[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    product[i + 6] = static_cast<uint32_t>(carry);
  }
  const uint64_t p0 = product[0] | (uint64_t{product[1]} << 32);
  const uint64_t p1 = product[2] | (uint64_t{product[3]} << 32);
  const uint64_t p2 = product[4] | (uint64_t{product[5]} << 32);
  Reduced r{static_cast<unsigned>(p2 >> 62), false, 0, 0};
  // The fraction of a quadrant, as 128 bits.
  uint64_t high = (p2 << 2) | (p1 >> 62);
  uint64_t low = (p1 << 2) | (p0 >> 62);
  if (high >> 63) {  // past half a quadrant: measure back from the next one
    r.quadrant += 1;
    r.negative = true;
    low = 0 - low;
    high = ~high + (low == 0 ? 1 : 0);
  }
  int scale = 0;
  if (high == 0) {
    high = low;
    low = 0;
    scale = 64;
    if (high == 0) {
      return r;
    }
  }
  const int lz = __builtin_clzll(high);
  if (lz != 0) {
    high = (high << lz) | (low >> (64 - lz));
  }
  scale += lz;
  // fraction = high * 2^(-64-scale); r = fraction * pi/2 = MulHigh(high, HalfPi) * 2^(-63-scale).
  uint64_t rm = MulHigh(high, HalfPi);
  int rx = -63 - scale;
  if ((rm >> 63) == 0) {
    rm <<= 1;
    rx -= 1;
  }
  r.m = rm;
  r.x = rx;
  return r;
}

// sin(|x| + quadrantOffset * pi/2) with the sign of the result flipped if flip is set.
Float48 SineOfQuadrant(uint64_t w, unsigned quadrantOffset, bool flip) {
  const Reduced r = Reduce(w);
  const unsigned q = (r.quadrant + quadrantOffset) & 3;
  uint64_t sign = (flip != (q >= 2)) ? SignBit : 0;
  // r^2 as a 0.64 fraction; r = m * 2^x with x <= -64, so r^2 = MulHigh(m, m) * 2^(2x + 128).
  const int zShift = -(2 * r.x + 128);
  const uint64_t z = (r.m == 0 || zShift >= 64) ? 0 : MulHigh(r.m, r.m) >> zShift;
  if ((q & 1) == 0) {  // +-sin r
    if (r.m == 0) {
      return FromBits(0);
    }
    if (r.negative) {
      sign ^= SignBit;
    }
    const uint64_t s = AlternatingSeries(Series.sine, SineTerms, z);
    return RoundScaled(sign, MulHigh(r.m, s), r.x + 2);
  }
  const uint64_t c = AlternatingSeries(Series.cosine, CosineTerms, z);
  return RoundScaled(sign, c, -62);
}

}  // namespace

Float48 Float48Sin(Float48 x) {
  const uint64_t w = Bits(x);
  if ((w & ExponentMask) == 0) {
    return FromBits(0);
  }
  return SineOfQuadrant(w, 0, (w & SignBit) != 0);
}

Float48 Float48Cos(Float48 x) {
  const uint64_t w = Bits(x);
  if ((w & ExponentMask) == 0) {
    return Float48FromInt(1);
  }
  return SineOfQuadrant(w, 1, false);
}
