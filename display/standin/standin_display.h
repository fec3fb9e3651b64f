// The stand-in PC behind display.h: one machine, shown by the front end linked (port.h), and
// what tests read of it.
#pragma once

#include <cstdint>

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
// How well the paced retraces kept their schedule.
const PacingStatistics& Pacing();

}  // namespace standin
