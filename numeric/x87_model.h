// The coprocessor build's real-valued steps in integer arithmetic, for targets without an x87
// (WebAssembly has no extended precision): the same results as numeric/real_steps_x87.cpp on
// the coprocessor, bit for bit, under names of their own so that a program can hold them beside
// the Float48 steps.
#pragma once

#include <stdint.h>

#include "numeric/float48.h"

namespace x87_model {

// sin and cos of k / 720 of a full turn, times 1024, rounded to an integer.
int16_t ScaledSine(int16_t k);
int16_t ScaledCosine(int16_t k);

// scale / depth rounded to the extended format's 64 bits, ties to even, and that to the
// nearest Float48, ties away from zero; depth must not be 0.
Float48 PerspectiveFactor(int16_t scale, int16_t depth);

// factor * coordinate + centre, the sum rounded to 64 significant bits and then to a 32-bit
// integer, ties to even both times; the low 16 bits. A sum beyond the 32-bit range gives what
// the coprocessor stores with the invalid-operation fault masked, the integer indefinite
// 8000_0000h, whose low 16 bits are 0.
int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre);

}  // namespace x87_model
