// The Float48 build's real-valued steps under names of their own, so that a program can hold
// them beside the coprocessor model's (numeric/x87_model.h): the same definitions
// (float48_steps_body.h) as the demo's steps of the Float48 build, whose contracts
// (numeric/real_steps.h) they keep.
#pragma once

#include <stdint.h>

#include "numeric/float48.h"

namespace float48_steps {

int16_t ScaledSine(int16_t k);
int16_t ScaledCosine(int16_t k);
Float48 PerspectiveFactor(int16_t scale, int16_t depth);
int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre);

}  // namespace float48_steps
