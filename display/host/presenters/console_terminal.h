// The virtual terminal the console presenter runs on, taken over and given back: the keyboard
// in raw mode, the kernel's text drawing stopped, and switching to another terminal left to the
// program, which gives the display up and takes it back. What was taken is recorded so that a
// signal handler can give it back too.
#pragma once

#include <string>

namespace host {

// Whether standard input is a virtual terminal of the kernel's console.
bool OnVirtualTerminal();

// Takes standard input's virtual terminal; false with why not in one clause, nothing taken.
bool TakeVirtualTerminal(std::string& whyNot);
// Async-signal-safe; does nothing when nothing is taken.
void GiveBackVirtualTerminal();

// What the kernel asked since the last look: to switch away from this terminal, or back to it.
struct TerminalSwitches {
  bool away = false;
  bool back = false;
};
TerminalSwitches TakeTerminalSwitches();
// Lets the switch away go ahead, the display given up.
void AllowSwitchAway();
// Acknowledges the switch back, before the display is taken again.
void AcknowledgeSwitchBack();
// Asks the kernel to switch to that terminal, as Ctrl+Alt+Fn would outside raw mode.
void SwitchToTerminal(int number);

}  // namespace host
