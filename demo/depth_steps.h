// What a turned depth decides for a dot: its shade, and its perspective factor's multiplier for
// the position estimate, both worked out for every depth that has a slot whenever the tunables
// change. A frame's depths lie in a few hundred values (47 to 393 with the standard
// constants), so the projection looks them up rather than dividing for each dot. The factor itself
// is divided again in the rare case that the estimate leaves a position to the exact step: the DOS
// programs' one segment has no room to keep it.
#pragma once

#include <stdint.h>

#include "numeric/float48.h"

// Slots for the depths after DepthOffset is added, FirstSlotDepth up to FirstSlotDepth +
// DepthSlots - 1: the standard constants' 47 to 393 and a little around. The DOS programs' one
// segment holds no more.
const int16_t FirstSlotDepth = 44;
const uint16_t DepthSlots = 352;

// A slot's multiplier, or NotEstimable for a factor too large to estimate.
const int32_t NotEstimable = INT32_MIN;
extern int32_t DepthMultiplier[DepthSlots];
// A slot's shade (ShadeOf).
extern uint8_t DepthShade[DepthSlots];

// The shade of a turned depth (before DepthOffset is added), in 16-bit arithmetic; the low 8
// bits are the colour index.
inline uint8_t ShadeOf(int16_t depth) {
  return static_cast<uint8_t>(255 - static_cast<int16_t>(depth + 200) / 7);
}

// The steps of a turned depth (before DepthOffset is added) for the tunables of the moment.
struct DepthSteps {
  uint8_t shade;
  Float48 factor;
  int32_t multiplier;
  bool estimable;  // the multiplier is good for the position estimate
};

// Works out every slot anew when Scale or DepthOffset differ from those the slots hold.
void PrepareDepths();

// ViewFactor for a depth after DepthOffset is added.
Float48 FactorOf(int16_t offsetDepth);

// Works out the steps of a turned depth and keeps them in its slot where it has one and they
// are estimable.
DepthSteps WorkOutDepth(int16_t depth);
