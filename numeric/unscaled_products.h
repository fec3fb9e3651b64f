// A sum or difference of two products, each a factor in units of 1024 times a 16-bit value,
// brought back to whole units: the 32-bit sum divided by 1024, truncating toward zero (-1 / 1024
// is 0, where an arithmetic shift would give -1), its low 16 bits kept.
//
// The factors must lie within -1024..1024, so that no product or sum leaves 32 bits. Each such
// product is a 16 by 16-bit one with a 32-bit result: one IMUL on the 80186, where a 16-bit
// compiler given 32-bit operands forms a 32 by 32-bit product. The 80186 build's routines
// (numeric/i186/unscaled_products.asm) take the place of the inline forms below.
//
// The values must lie within -CoordinateBound..CoordinateBound as well (the cloud's coordinates
// and every turned one do, far inside it): then the quotient fits 16 bits, and the inline forms
// tell the compiler so, which lets it leave out narrowing each result and widening it again for
// the next product.
#pragma once

#include <stdint.h>

namespace unscaled_products {

const int32_t Unit = 1024;
// (1024 + 1024) * 16383 / 1024 = 32766.
const int16_t CoordinateBound = 16383;

inline int16_t Unscale(int32_t sum) {
  return static_cast<int16_t>(sum / Unit);
}

// Unscale for values within CoordinateBound, whose quotient is a 16-bit value already.
inline int16_t UnscaleWithinBound(int32_t sum) {
  const int32_t quotient = sum / Unit;
  if (quotient < INT16_MIN || quotient > INT16_MAX) {
    __builtin_unreachable();
  }
  return static_cast<int16_t>(quotient);
}

// The portable forms, which the 80186 routines are checked against.
inline int16_t SumOfProducts(int16_t a, int16_t x, int16_t b, int16_t y) {
  return Unscale(int32_t{a} * x + int32_t{b} * y);
}

inline int16_t DifferenceOfProducts(int16_t a, int16_t x, int16_t b, int16_t y) {
  return Unscale(int32_t{a} * x - int32_t{b} * y);
}

}  // namespace unscaled_products

#if defined(__MSP430__)
extern "C" int16_t UnscaledSum(int16_t a, int16_t x, int16_t b, int16_t y);
extern "C" int16_t UnscaledDifference(int16_t a, int16_t x, int16_t b, int16_t y);
#else
// (a * x + b * y) / 1024.
inline int16_t UnscaledSum(int16_t a, int16_t x, int16_t b, int16_t y) {
  return unscaled_products::UnscaleWithinBound(int32_t{a} * x + int32_t{b} * y);
}

// (a * x - b * y) / 1024.
inline int16_t UnscaledDifference(int16_t a, int16_t x, int16_t b, int16_t y) {
  return unscaled_products::UnscaleWithinBound(int32_t{a} * x - int32_t{b} * y);
}
#endif
