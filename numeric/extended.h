// Extended precision as the coprocessor build uses it: the type Extended, its arithmetic, the
// coprocessor's own rounding to an integer, the passage to and from the memory layout, and sine
// and cosine in extended precision.
//
// Where the compiler writes x87 code (the host, the 386 DOS build) Extended is long double and
// the arithmetic is the compiler's own. A build whose compiler cannot (the 16-bit build for an
// 8086 or 80186 with an 8087) defines DOTCLOUD_X87_CALLS: Extended is then the ten bytes
// themselves and every operation a call to an 8087 routine (numeric/x87_primitives.h). Both
// round every operation to the 64-bit significand in the same mode, and spilling an extended
// value to memory is exact, so both give the same bits.
//
// The same functions either way:
//   ExtendedConstant(significand, exponent)  significand * 2^(exponent - 63), at compile time
//   ExtendedFromInt(int32_t)                 exactly
//   + - * / and unary -, <                   one coprocessor operation each
//   RoundExtended, TruncateExtended          to a 32-bit integer: current mode; toward zero
//   BitsOfExtended, ExtendedFromBits         the ten bytes of memory layout, and back
#pragma once

#include <stdint.h>

#include "numeric/extended_bits.h"

#if defined(DOTCLOUD_X87_CALLS)
#include "numeric/extended_calls.h"
#else
#include "numeric/extended_native.h"
#endif

Extended ExtendedSine(Extended x);
Extended ExtendedCosine(Extended x);
