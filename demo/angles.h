// The three rotation angles, in half degrees, and the six factors loaded from them.
#pragma once

#include <stdint.h>

extern int16_t AngleZ;  // turns the x-y plane
extern int16_t AngleY;  // turns the x-z plane
extern int16_t AngleX;  // turns the y-z plane

extern int32_t SinZ, CosZ, SinY, CosY, SinX, CosX;

void LoadAngles();
void AdvanceAngles();
