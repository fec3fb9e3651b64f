// The Float48 build: the demo's real-valued steps are the Float48 steps.
#include "numeric/float48_steps_body.h"
#include "numeric/real_steps.h"

int16_t ScaledSine(int16_t k) {
  return Float48ScaledSine(k);
}

int16_t ScaledCosine(int16_t k) {
  return Float48ScaledCosine(k);
}

Float48 PerspectiveFactor(int16_t scale, int16_t depth) {
  return Float48PerspectiveFactor(scale, depth);
}

int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  return Float48ScreenPosition(factor, coordinate, centre);
}
