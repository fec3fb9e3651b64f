// Lists what the coprocessor build's real-valued steps give for the demo's whole range of
// operands, one line each, so that two builds of them can be compared byte for byte: the steps
// with the compiler's own x87 code and the steps through the 8087 routines (DOTCLOUD_X87_CALLS).
#include <stdint.h>

#include <cstdio>

#include "numeric/real_steps.h"

namespace {

void ListFactor(const Float48& f) {
  for (const uint8_t byte : f.bytes) {
    std::printf(" %02X", byte);
  }
}

}  // namespace

int main() {
  for (int16_t k = -720; k <= 1440; ++k) {
    std::printf("table %d %d %d\n", k, ScaledSine(k), ScaledCosine(k));
  }
  const int16_t scales[] = {300, -7, 1, 32767, -32768};
  for (const int16_t scale : scales) {
    for (int32_t depth = -1000; depth <= 1000; ++depth) {
      if (depth == 0) {
        continue;
      }
      const Float48 factor = PerspectiveFactor(scale, static_cast<int16_t>(depth));
      std::printf("factor %d %d", scale, static_cast<int>(depth));
      ListFactor(factor);
      // Positions across the demo's coordinates and the exact halves between them.
      for (int16_t coordinate = -200; coordinate <= 200;
           coordinate = static_cast<int16_t>(coordinate + 7)) {
        std::printf(" %d", ScreenPosition(factor, coordinate, 160));
      }
      std::printf("\n");
    }
  }
  return 0;
}
