#include "demo/depth_steps.h"

#include "demo/tunables.h"
#include "numeric/position_estimate.h"
#include "numeric/real_steps.h"

int32_t DepthMultiplier[DepthSlots];
uint8_t DepthShade[DepthSlots];

namespace {

// The tunables the slots were worked out for, once they have been.
bool slotsWorkedOut;
int16_t knownScale;
int16_t knownDepthOffset;

}  // namespace

// Every slot is worked out at once, before the frames that use them: met one by one, a Float48
// division for each new depth would load the first frames of a turn unevenly.
void PrepareDepths() {
  if (slotsWorkedOut && Scale == knownScale && DepthOffset == knownDepthOffset) {
    return;
  }
  slotsWorkedOut = true;
  knownScale = Scale;
  knownDepthOffset = DepthOffset;
  for (uint16_t slot = 0; slot < DepthSlots; ++slot) {
    // The turned depth that lands in the slot, wrapping as 16-bit arithmetic does.
    const auto offsetDepth = static_cast<uint16_t>(slot + static_cast<uint16_t>(FirstSlotDepth));
    DepthMultiplier[slot] = NotEstimable;
    WorkOutDepth(static_cast<int16_t>(
        static_cast<uint16_t>(offsetDepth - static_cast<uint16_t>(DepthOffset))));
  }
}

Float48 FactorOf(int16_t offsetDepth) {
  return offsetDepth != 0 ? PerspectiveFactor(Scale, offsetDepth) : Float48{};
}

DepthSteps WorkOutDepth(int16_t depth) {
  DepthSteps steps;
  steps.shade = ShadeOf(depth);
  const auto offsetDepth = static_cast<int16_t>(depth + DepthOffset);
  steps.factor = FactorOf(offsetDepth);
  steps.estimable = MakePositionMultiplier(steps.factor, steps.multiplier);
  const auto slot = static_cast<uint16_t>(static_cast<uint16_t>(offsetDepth) -
                                          static_cast<uint16_t>(FirstSlotDepth));
  if (slot < DepthSlots) {
    DepthShade[slot] = steps.shade;
    if (steps.estimable) {
      DepthMultiplier[slot] = steps.multiplier;
    }
  }
  return steps;
}
