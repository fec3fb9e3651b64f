// The stand-in PC behind display.h: one machine, shown by the front end linked (port.h), and
// what tests read of it.
#pragma once

#include <cstdint>
#include <span>

#include "display/standin/machine.h"
#include "display/standin/retrace_schedule.h"

namespace standin {

// A fresh machine and no retraces yet: before the test controls are armed.
void ResetStandIn();
// From here on the demo's calls reach the front end. Paced, retraces come at the VGA's
// 70.086 Hz from now; unpaced, as soon as they are waited for.
void StartStandIn(bool paced);

Machine& StandInMachine();
// The retraces the demo has waited for so far.
uint64_t RetraceCount();

// The shown frame in blocks of this many pixels, for the writes counted in each.
constexpr int FrameBlockBytes = 32;
constexpr int FrameBlocks = FrameBytes / FrameBlockBytes;
static_assert(FrameBytes % FrameBlockBytes == 0 && FrameWidth % FrameBlockBytes == 0);
// How many times each block of the shown frame has been written, wrapping: a front end that
// remembers the counts of the frame it showed need compare only the blocks whose count moved.
// A mode set counts as a write of every block; ResetStandIn is not counted, as every front end
// starts after it.
std::span<const uint16_t> FrameWrites();
// How well the paced retraces kept their schedule.
const PacingStatistics& Pacing();

}  // namespace standin
