// The signals that reach a host program from outside. SIGINT is a Ctrl-Break, only noted. Every
// other signal whose default would end the process is noted too, and the program then ends
// through its one way out, the display given back, with exit code 128 + the signal. A second
// one before the first was acted on gives the terminal back and ends the process at once.
// A signal the parent set to be ignored (nohup, trap '' INT) stays ignored.
#pragma once

namespace host {

// Puts the handlers in place; must run before the terminal or the window is taken.
void CatchProcessSignals();
// What a second ending signal runs before it ends the process at once: safe in a signal
// handler. Whoever takes the terminal sets it.
void GiveBackAtOnce(void (*giveBack)());

// Ctrl-Breaks noted since last asked.
int TakeBreakSignals();
// The signal that asks the program to end, or 0.
int EndingSignal();

}  // namespace host
