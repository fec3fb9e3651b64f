// The demo's shared sizes and tunable values.
#pragma once

#include <stdint.h>

// Declared size of the dot array and of each frame list.
const int16_t DotCapacity = 1000;

// Frame offset meaning "no pixel"; the pixel at column 0, row 0 is therefore never drawn.
const uint16_t NoPixel = 0;

// Initialised variables rather than compile-time constants: they live in the data area, the
// driver reads LastDot afresh for every call, and tests may change them.
extern int16_t Scale;        // numerator of the perspective factor
extern int16_t LastDot;      // highest dot index in use
extern int16_t DepthOffset;  // added to the turned depth before the perspective division
