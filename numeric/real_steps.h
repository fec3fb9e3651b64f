// The demo's real-valued steps. Each build links exactly one implementation: the coprocessor's
// extended precision (real_steps_x87.cpp) or software Float48 (real_steps_float48.cpp). Both
// round to an integer at the end and keep its low 16 bits; they differ in precision and in how
// an exact half is rounded.
#pragma once

#include <stdint.h>

#include "numeric/float48.h"

// sin and cos of k / 720 of a full turn, times 1024, rounded to an integer.
int16_t ScaledSine(int16_t k);
int16_t ScaledCosine(int16_t k);

// scale / depth as a real division, rounded to the nearest Float48; depth must not be 0.
Float48 PerspectiveFactor(int16_t scale, int16_t depth);

// factor * coordinate + centre rounded to an integer.
int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre);
