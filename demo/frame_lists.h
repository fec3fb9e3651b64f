// Two frame lists: per dot and page, the pixel offset and shade last projected.
#pragma once

#include <stdint.h>

#include "demo/tunables.h"

const int16_t PageCount = 2;

extern uint16_t FrameOffset[DotCapacity][PageCount];
extern uint8_t FrameShade[DotCapacity][PageCount];

void DrawPage(int16_t last, int16_t page);
void ErasePage(int16_t last, int16_t page);
