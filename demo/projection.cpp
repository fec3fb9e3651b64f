#include "demo/projection.h"

#include "demo/angles.h"
#include "demo/cloud.h"
#include "demo/frame_lists.h"
#include "demo/tunables.h"
#include "display/display.h"
#include "numeric/real_steps.h"

// A 32-bit sum of two products brought back to the table's unit. The division truncates toward
// zero (-1 / 1024 is 0), which an arithmetic shift would not; only the low 16 bits are kept.
static inline int16_t Unscale(int32_t sum) {
  return static_cast<int16_t>(sum / 1024);
}

static inline bool OnScreen(int16_t column, int16_t row) {
  // Column 0 and row 0 stay out: offset 0 means "no pixel".
  return column >= 1 && column <= FrameWidth - 1 && row >= 1 && row <= FrameHeight - 1;
}

// Row 199 starts at 63680, past a 16-bit int: the offset is worked out unsigned.
static inline uint16_t PixelOffset(int16_t column, int16_t row) {
  return static_cast<uint16_t>(static_cast<uint16_t>(row) * static_cast<unsigned>(FrameWidth) +
                               static_cast<uint16_t>(column));
}

void ProjectPage(int16_t last, int16_t page) {
  for (int16_t i = 0; i <= last; ++i) {
    const int32_t x = Dots[i].x;
    const int32_t y = Dots[i].y;
    const int32_t z = Dots[i].z;

    const int32_t u = Unscale(CosZ * x - SinZ * y);
    const int32_t v = Unscale(CosZ * y + SinZ * x);
    const int32_t w = Unscale(CosY * z - SinY * u);
    const int16_t turnedX = Unscale(CosY * u + SinY * z);
    int16_t depth = Unscale(CosX * v - SinX * w);
    const int16_t turnedY = Unscale(SinX * v + CosX * w);

    // Shaded for every dot, clipped or not; the low 8 bits are the colour index.
    FrameShade[i][page] = static_cast<uint8_t>(255 - static_cast<int16_t>(depth + 200) / 7);

    depth = static_cast<int16_t>(depth + DepthOffset);
    const Float48 factor = depth != 0 ? PerspectiveFactor(Scale, depth) : Float48{};
    const int16_t column = ScreenPosition(factor, turnedX, CentreColumn);
    const int16_t row = ScreenPosition(factor, turnedY, CentreRow);

    FrameOffset[i][page] = OnScreen(column, row) ? PixelOffset(column, row) : NoPixel;
  }
}
