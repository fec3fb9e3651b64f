#include "demo/driver.h"

#include "demo/angles.h"
#include "demo/cloud.h"
#include "demo/frame_lists.h"
#include "demo/projection.h"
#include "demo/trig_table.h"
#include "demo/tunables.h"
#include "display/display.h"

// One frame: build this page while the other is still shown, then, right after the retrace
// begins, erase the other page and draw this one. LoadAngles precedes AdvanceAngles, so the
// projection uses the angles from before this frame's step.
static void ShowPage(int16_t page, int16_t shownPage) {
  LoadAngles();
  AdvanceAngles();
  ProjectPage(LastDot, page);
  WaitRetrace();
  ErasePage(LastDot, shownPage);
  DrawPage(LastDot, page);
}

void RunDotCloud() {
  StartConsole();
  BuildTrigTable();
  MakeDots(LastDot);
  SetVideoMode(VideoModeGraphics);
  LoadAngles();
  // Page 1 of start-up is projected but never drawn: the first frame only erases its offsets.
  ProjectPage(LastDot, 1);
  SetGreyPalette();

  do {
    ShowPage(0, 1);
    ShowPage(1, 0);
  } while (!KeyWaiting());

  SetVideoMode(VideoModeText);
  FinishConsole();
}
