// The demo's real-valued steps (numeric/real_steps.h), those of the build chosen.
#include "numeric/real_steps_choice.h"

#include "numeric/float48_steps.h"
#include "numeric/real_steps.h"
#include "numeric/x87_model.h"

namespace {

RealSteps chosen = RealSteps::Float48;

}  // namespace

void ChooseRealSteps(RealSteps steps) {
  chosen = steps;
}

int16_t ScaledSine(int16_t k) {
  return chosen == RealSteps::Coprocessor ? x87_model::ScaledSine(k) : float48_steps::ScaledSine(k);
}

int16_t ScaledCosine(int16_t k) {
  return chosen == RealSteps::Coprocessor ? x87_model::ScaledCosine(k)
                                          : float48_steps::ScaledCosine(k);
}

Float48 PerspectiveFactor(int16_t scale, int16_t depth) {
  return chosen == RealSteps::Coprocessor ? x87_model::PerspectiveFactor(scale, depth)
                                          : float48_steps::PerspectiveFactor(scale, depth);
}

int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  return chosen == RealSteps::Coprocessor
             ? x87_model::ScreenPosition(factor, coordinate, centre)
             : float48_steps::ScreenPosition(factor, coordinate, centre);
}
