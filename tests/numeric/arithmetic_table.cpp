// Writes one build's arithmetic for everything the cloud can reach, for the reference model to
// check (tests/programs/host/reference_model.py --table), little-endian on standard output: the
// reach R as an int16; the 721 table entries, sine then cosine, as int16 pairs; then for every
// turned depth from -R to R the perspective factor's six bytes, followed for every turned
// coordinate from -R to R by its column and its row, as int16 pairs.
#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "demo/projection.h"
#include "demo/tunables.h"
#include "numeric/real_steps.h"
#include "tests/numeric/cloud_reach.h"

namespace {

const int16_t TableEntries = 721;

void AppendInt16(std::vector<uint8_t>& out, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  out.push_back(static_cast<uint8_t>(bits & 0xFF));
  out.push_back(static_cast<uint8_t>(bits >> 8));
}

}  // namespace

int main() {
  std::vector<uint8_t> out;
  AppendInt16(out, TurnedReach);
  for (int16_t k = 0; k < TableEntries; ++k) {
    AppendInt16(out, ScaledSine(k));
    AppendInt16(out, ScaledCosine(k));
  }
  for (int turned = -TurnedReach; turned <= TurnedReach; ++turned) {
    const Float48 factor = PerspectiveFactor(Scale, static_cast<int16_t>(turned + DepthOffset));
    out.insert(out.end(), factor.bytes, factor.bytes + sizeof factor.bytes);
    for (int coordinate = -TurnedReach; coordinate <= TurnedReach; ++coordinate) {
      const auto c = static_cast<int16_t>(coordinate);
      AppendInt16(out, ScreenPosition(factor, c, CentreColumn));
      AppendInt16(out, ScreenPosition(factor, c, CentreRow));
    }
  }
  if (fwrite(out.data(), 1, out.size(), stdout) != out.size() || fflush(stdout) != 0) {
    fputs("arithmetic_table: cannot write the table\n", stderr);
    return 1;
  }
  return 0;
}
