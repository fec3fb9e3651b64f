// The coprocessor operations of a build whose compiler cannot write x87 code itself (the 16-bit
// build for an 8086 or 80186 with an 8087, compiled for a processor with a 16-bit int): each is a
// call that its runtime implements in a few 8087 instructions, on operands in memory.
//
// Every operand and result is an ExtendedBits, ten bytes in the coprocessor's own tword layout.
// Each routine loads its operands (FLD TBYTE, FILD DWORD), does one operation in the
// coprocessor's current control word, stores the result (FSTP TBYTE, FISTP DWORD, FSTSW) and
// leaves the coprocessor's stack empty. Only 8087 instructions, each preceded by FWAIT (an 8087
// needs it before every coprocessor instruction the processor issues, and a final FWAIT lets a
// store finish before the processor reads the memory): no FUCOM, no FSTSW AX, no FSIN or FCOS.
// result may be the same object as an operand.
#pragma once

#include <stdint.h>

#include "numeric/extended_bits.h"

extern "C" {

// FLD b; FLD a; then the operation with a on top: a + b, a - b, a * b, a / b.
void X87Add(ExtendedBits* result, const ExtendedBits* a, const ExtendedBits* b);
void X87Subtract(ExtendedBits* result, const ExtendedBits* a, const ExtendedBits* b);
void X87Multiply(ExtendedBits* result, const ExtendedBits* a, const ExtendedBits* b);
void X87Divide(ExtendedBits* result, const ExtendedBits* a, const ExtendedBits* b);

// FILD DWORD: the integer, exactly.
void X87LoadInt32(ExtendedBits* result, int32_t value);

// FISTP DWORD: to a 32-bit integer in the current rounding mode (nearest, ties to even, as the
// program sets it).
int32_t X87RoundToInt32(const ExtendedBits* value);

// The same with the rounding control set to chop for this one store (FSTCW, FLDCW with bits 10
// and 11 set, FISTP DWORD, FLDCW of the word saved): C++'s conversion toward zero.
int32_t X87TruncateToInt32(const ExtendedBits* value);

// FLD b; FLD a; FCOMPP; FSTSW to memory; FWAIT: the status word, whose C3 (bit 14) and C0
// (bit 8) tell a < b (C0 alone), a = b (C3 alone), a > b (neither) or unordered (both, with C2).
uint16_t X87CompareStatus(const ExtendedBits* a, const ExtendedBits* b);

}  // extern "C"
