// Sine and cosine of a small angle in 32-bit fixed point, by Taylor series: the estimate of the
// Float48 table entries and the coprocessor model's table both use it.
#pragma once

#include <stdint.h>

namespace fixed_point_sine {

// 2^32 / n!, rounded: the Taylor coefficients in 0.32 fixed point, worked out by the compiler.
consteval uint32_t InverseFactorial(int n) {
  uint64_t f = 1;
  for (int i = 2; i <= n; ++i) {
    f *= static_cast<uint64_t>(i);
  }
  return static_cast<uint32_t>(((uint64_t{1} << 32) + f / 2) / f);
}

inline uint32_t MultiplyHigh(uint32_t a, uint32_t b) {
  return static_cast<uint32_t>((uint64_t{a} * b) >> 32);
}

// sin r and cos r in 0.32 fixed point for u = r * 2^32 with 0 <= r <= pi/4: the first omitted
// term and the roundings of the terms kept stay below 2^-29 together.
inline uint64_t FixedSine(uint32_t u) {
  const uint32_t z = MultiplyHigh(u, u);
  uint32_t q = InverseFactorial(11);
  q = InverseFactorial(9) - MultiplyHigh(z, q);
  q = InverseFactorial(7) - MultiplyHigh(z, q);
  q = InverseFactorial(5) - MultiplyHigh(z, q);
  q = InverseFactorial(3) - MultiplyHigh(z, q);
  return u - MultiplyHigh(MultiplyHigh(u, z), q);
}

inline uint64_t FixedCosine(uint32_t u) {
  const uint32_t z = MultiplyHigh(u, u);
  uint32_t q = InverseFactorial(12);
  q = InverseFactorial(10) - MultiplyHigh(z, q);
  q = InverseFactorial(8) - MultiplyHigh(z, q);
  q = InverseFactorial(6) - MultiplyHigh(z, q);
  q = InverseFactorial(4) - MultiplyHigh(z, q);
  q = InverseFactorial(2) - MultiplyHigh(z, q);
  return (uint64_t{1} << 32) - MultiplyHigh(z, q);
}

}  // namespace fixed_point_sine
