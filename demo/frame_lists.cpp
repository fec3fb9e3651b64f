#include "demo/frame_lists.h"

#include "display/display.h"

uint16_t FrameOffset[DotCapacity][PageCount];
uint8_t FrameShade[DotCapacity][PageCount];

// Both passes skip offset 0 by comparing with the number itself, whatever NoPixel is.
void DrawPage(int16_t last, int16_t page) {
  for (int16_t i = 0; i <= last; ++i) {
    const uint16_t offset = FrameOffset[i][page];
    if (offset != 0) {
      SetFramePixel(offset, FrameShade[i][page]);
    }
  }
}

void ErasePage(int16_t last, int16_t page) {
  for (int16_t i = 0; i <= last; ++i) {
    const uint16_t offset = FrameOffset[i][page];
    if (offset != 0) {
      SetFramePixel(offset, 0);
    }
  }
}
