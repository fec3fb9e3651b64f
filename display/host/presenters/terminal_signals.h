// The signals that concern a terminal taken over: Ctrl-Z (a stop) and the continue after it
// are noted for the main loop, because they touch the screen and the cell grid. A crash gives
// the terminal back through the handlers every host program has (process_signals.h).
#pragma once

#include <csignal>
#include <vector>

namespace host {

class TerminalSignals {
 public:
  // The terminal must be recorded (RecordTerminal) before.
  void Install();
  void Restore();

  // Whether Ctrl-Z was pressed, or the process was continued, since last asked.
  bool TakeStopAsked();
  bool TakeContinued();

  // Stops the process as it would have stopped without a handler, and returns once it is
  // continued. The terminal must have been given back before.
  void StopForReal();

 private:
  struct SavedAction {
    int signal;
    struct sigaction action;
  };
  void Install(int signal, const struct sigaction& action);

  std::vector<SavedAction> savedActions_;
};

}  // namespace host
