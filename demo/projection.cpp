#include "demo/projection.h"

#include "demo/angles.h"
#include "demo/cloud.h"
#include "demo/depth_steps.h"
#include "demo/frame_lists.h"
#include "demo/tunables.h"
#include "display/display.h"
#include "numeric/position_estimate.h"
#include "numeric/real_steps.h"
#include "numeric/unscaled_products.h"

#include <stddef.h>

// A factor as the 16-bit value it is: the factors lie within -1024..1024 (a table entry's range),
// so each product with a 16-bit value is a 16 by 16-bit one. Each product and sum is still formed
// in 32 bits.
static inline int16_t Narrow(int32_t factor) {
  return static_cast<int16_t>(factor);
}

// Column 0 and row 0 stay out: offset 0 means "no pixel".
static inline bool OnScreenColumn(int16_t column) {
  return column >= 1 && column <= FrameWidth - 1;
}

static inline bool OnScreenRow(int16_t row) {
  return row >= 1 && row <= FrameHeight - 1;
}

// Row 199 starts at 63680, past a 16-bit int: the offset is worked out unsigned.
static inline uint16_t PixelOffset(int16_t column, int16_t row) {
  return static_cast<uint16_t>(static_cast<uint16_t>(row) * static_cast<unsigned>(FrameWidth) +
                               static_cast<uint16_t>(column));
}

// The factor of a known depth is divided again only where the estimate leaves the position to
// the exact step, near a half.
[[gnu::noinline]] static int16_t ExactPosition(int16_t offsetDepth, int16_t coordinate,
                                               int16_t centre) {
  return ScreenPosition(FactorOf(offsetDepth), coordinate, centre);
}

static inline int16_t PositionOf(int32_t multiplier, int16_t offsetDepth, int16_t coordinate,
                                 int16_t centre) {
  const position_estimate::Estimate estimate = EstimatePosition(multiplier, coordinate, centre);
  return position_estimate::Decides(estimate) ? position_estimate::PositionIn(estimate)
                                              : ExactPosition(offsetDepth, coordinate, centre);
}

// The row is worked out only for a column on the screen: a dot off it has no pixel either way.
static inline uint16_t OffsetOf(int32_t multiplier, int16_t offsetDepth, int16_t turnedX,
                                int16_t turnedY) {
  const int16_t column = PositionOf(multiplier, offsetDepth, turnedX, CentreColumn);
  if (!OnScreenColumn(column)) {
    return NoPixel;
  }
  const int16_t row = PositionOf(multiplier, offsetDepth, turnedY, CentreRow);
  return OnScreenRow(row) ? PixelOffset(column, row) : NoPixel;
}

// A depth without a slot, or with a factor too large to estimate: out of the loop, which then
// stays small, and with the exact steps alone, as it is rare.
[[gnu::noinline]] static void ProjectDotInGeneral(uint8_t& shade, uint16_t& offset, int16_t depth,
                                                  int16_t turnedX, int16_t turnedY) {
  const DepthSteps steps = WorkOutDepth(depth);
  shade = steps.shade;
  const int16_t column = ScreenPosition(steps.factor, turnedX, CentreColumn);
  const int16_t row = ScreenPosition(steps.factor, turnedY, CentreRow);
  offset = OnScreenColumn(column) && OnScreenRow(row) ? PixelOffset(column, row) : NoPixel;
}

// The dots are walked by pointer, and the page is fixed for the whole walk, so that one index
// reaches a dot's entry in both frame lists: a compiler would otherwise multiply the dot's index
// out for each of the three arrays, or keep the page in a register of its own.
template <int16_t ThePage>
static void ProjectRows(int16_t last) {
  uint16_t row = 0;
  for (const Dot* dot = Dots; dot <= &Dots[last]; ++dot, ++row) {
    uint8_t* const shade = &FrameShade[row][ThePage];
    uint16_t* const offset = &FrameOffset[row][ThePage];
    const int16_t x = dot->x;
    const int16_t y = dot->y;
    const int16_t z = dot->z;

    const int16_t u = UnscaledDifference(Narrow(CosZ), x, Narrow(SinZ), y);
    const int16_t v = UnscaledSum(Narrow(CosZ), y, Narrow(SinZ), x);
    const int16_t w = UnscaledDifference(Narrow(CosY), z, Narrow(SinY), u);
    const int16_t turnedX = UnscaledSum(Narrow(CosY), u, Narrow(SinY), z);
    const int16_t depth = UnscaledDifference(Narrow(CosX), v, Narrow(SinX), w);
    const int16_t turnedY = UnscaledSum(Narrow(SinX), v, Narrow(CosX), w);

    const auto offsetDepth = static_cast<int16_t>(depth + DepthOffset);
    const auto slot = static_cast<uint16_t>(static_cast<uint16_t>(offsetDepth) -
                                            static_cast<uint16_t>(FirstSlotDepth));
    if (slot >= DepthSlots || DepthMultiplier[slot] == NotEstimable) {
      ProjectDotInGeneral(*shade, *offset, depth, turnedX, turnedY);
      continue;
    }
    *shade = DepthShade[slot];
    *offset = OffsetOf(DepthMultiplier[slot], offsetDepth, turnedX, turnedY);
  }
}

void ProjectPage(int16_t last, int16_t page) {
  PrepareDepths();
  if (last < 0) {
    return;
  }
  if (page == 0) {
    ProjectRows<0>(last);
  } else {
    ProjectRows<1>(last);
  }
}
