#include "demo/tunables.h"

int16_t Scale = 300;
int16_t LastDot = 100;
int16_t DepthOffset = 220;
