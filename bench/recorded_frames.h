// Frames of the cloud for the benchmarks: the demo run once on the machine in memory, from a
// fixed clock, with no presenter, so that what is measured is only the work on a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "display/standin/machine.h"

namespace bench {

// Every step-th of the first count frames; the demo runs on the first call only.
const std::vector<standin::Machine>& RecordedFrames(uint64_t count, uint64_t step);

}  // namespace bench
