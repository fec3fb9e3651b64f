// The Float48 build: the demo's real-valued steps are the Float48 steps (float48_steps.cpp).
#include "numeric/float48_steps.h"
#include "numeric/real_steps.h"

int16_t ScaledSine(int16_t k) {
  return float48_steps::ScaledSine(k);
}

int16_t ScaledCosine(int16_t k) {
  return float48_steps::ScaledCosine(k);
}

Float48 PerspectiveFactor(int16_t scale, int16_t depth) {
  return float48_steps::PerspectiveFactor(scale, depth);
}

int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  return float48_steps::ScreenPosition(factor, coordinate, centre);
}
