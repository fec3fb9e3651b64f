// The page's display observer: the controls its address sets for tests (a fixed clock, a
// keystroke or a Ctrl-Break after the N-th retrace), acting on the stand-in machine at the
// moments display_observer.h names, as the host programs' environment does.
#pragma once

#include "display/web/page_settings.h"

namespace web {

// Takes the controls for the run about to start; a keystroke asked for after retrace 0 is
// stored at once, before start-up.
void ArmPageControls(const PageSettings& settings);

}  // namespace web
