// Integer steps that give the same result whatever the width of int: the core also builds for
// 16-bit processors, where int and unsigned are 16 bits wide and the usual promotions stop
// there.
#pragma once

#include <stdint.h>

// The leading zero bits of a nonzero 32-bit value. __builtin_clz counts in an unsigned int,
// which would cut the value to its low 16 bits where int is 16 bits wide, so the builtin is
// picked by the width of the type it takes (the cast is lossless in the branch that runs).
constexpr int LeadingZeros32(uint32_t value) {
  if constexpr (sizeof(unsigned) >= sizeof(uint32_t)) {
    return __builtin_clz(static_cast<unsigned>(value)) -
           static_cast<int>(8 * (sizeof(unsigned) - sizeof(uint32_t)));
  } else {
    return __builtin_clzl(value) - static_cast<int>(8 * (sizeof(unsigned long) - sizeof(uint32_t)));
  }
}

// |value|, for -32768 too: negated as an unsigned number, since -value overflows a 16-bit int.
constexpr uint16_t Magnitude16(int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  return static_cast<uint16_t>(value < 0 ? 0u - bits : bits);
}
