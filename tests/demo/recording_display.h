// A display that records every call the demo makes, in order, and answers the key test from a
// script: the test says after how many key tests a key is waiting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"

struct DisplayCall {
  std::string name;
  int first = -1;   // the mode, or a pixel offset
  int second = -1;  // a pixel colour
  bool operator==(const DisplayCall&) const = default;
};

struct RecordingDisplay {
  std::vector<DisplayCall> calls;
  // KeyWaiting answers false this many times, then true.
  int keyTestsBeforeKey = 0;
  bool breakNoted = false;
  TimeOfDay clock{12, 34, 56, 78};
  int keyTests = 0;
  int finishes = 0;
  std::vector<uint8_t> frame = std::vector<uint8_t>(65536, 0xEE);
};

// The one instance the display functions act on; tests reset it.
extern RecordingDisplay Recorder;
void ResetRecorder();

// Calls whose name is not among the pixel writes.
std::vector<DisplayCall> CallsOtherThanPixels();
