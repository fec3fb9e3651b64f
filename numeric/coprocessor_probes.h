// The machine steps of the coprocessor check under DOS, each a few instructions that C++ cannot
// say: numeric/coprocessor_dos.cpp decides from their answers. The 386 build has them in GCC's
// inline assembly (coprocessor_probes_x86.cpp); a 16-bit build for an 8086 or 80186 implements
// them in its runtime, with FWAIT before every coprocessor instruction that is not an FN form,
// as an 8087 needs, and nothing an 8087 lacks (no FSTSW AX).
#pragma once

#include <stdint.h>

extern "C" {

// OUT F0h, 0 (which frees a coprocessor some boards leave busy); FNINIT; FNSTCW to a word
// preset to 0; then a short wait, as an 8087 stores the word some time after the processor has
// moved on. Returns the word: 03xFh when a coprocessor is there, the preset 0 or a floating bus
// (FFFFh) when none is.
uint16_t ProbeControlWord();

// PUSH SP; POP AX; SUB AX, SP: the 8086, 8088, 80186 and 80188 push SP as it is after the push,
// the 80286 and later as it was before, so the difference is nonzero only on the older ones.
bool ProcessorOlderThan286();

// FNINIT; FLD1; FDIV by single-precision +0; FLD ST(0); FCHS; FCOMPP; FNSTSW to memory; the
// status word after comparing +inf with -inf.
uint16_t CompareInfinities();

// FNINIT; FLDCW word.
void LoadControlWord(uint16_t word);

}  // extern "C"
