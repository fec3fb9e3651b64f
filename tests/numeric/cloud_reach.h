// How far the demo's turned dots reach, for the checks that go through everything the
// projection can hand the real steps.
#pragma once

#include <stdint.h>

// Dots within -100 to 99 on each axis, turned by the table's factors, stay within this of the
// origin on every axis: each turn lengthens a vector by at most the longest (sin, cos) pair over
// 1024 before its truncating divisions, and no dot lies farther than 100 * sqrt(3).
const int16_t TurnedReach = 174;
