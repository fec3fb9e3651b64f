// The signals that reach a host program from outside. SIGINT is a Ctrl-Break, only noted. Every
// other signal whose default would end the process is noted too, and the program then ends
// through its one way out, the display given back, with exit code 128 + the signal. A second
// one before the first was acted on gives the terminal back and ends the process at once, as a
// crash signal (SIGSEGV, SIGQUIT...) does the first time, core dump included.
// A signal the parent set to be ignored (nohup, trap '' INT) stays ignored.
#pragma once

#include <csignal>

namespace host {

// Puts the handlers in place; must run before the terminal or the window is taken.
void CatchProcessSignals();
// What a second ending signal or a crash runs before it ends the process at once: safe in a
// signal handler. Whoever takes the terminal sets it.
void GiveBackAtOnce(void (*giveBack)());

// Ctrl-Breaks noted since last asked.
int TakeBreakSignals();
// The signal that asks the program to end, or 0.
int EndingSignal();
// Asks the program to end as that signal would, for what the program saw itself: a terminal
// that can no longer be written to ends the run as its hang-up would, SIGHUP ignored or not.
// The first ask stands, from a signal or from here.
void AskToEnd(int signal);

// A file being written under a name of its own before it is renamed into place: an end from
// inside a signal handler removes it, so that no way out leaves a half-written file behind.
// Noting it and renaming it are each done with the ending signals held off (EndingSignalsHeld),
// so that the file is never there without being noted, nor noted after it has gone.
// The name is looked up in the folder open as that descriptor, or AT_FDCWD for a path.
// An animated capture's file is unfinished for the whole run, and a screenshot or a frame may be
// written meanwhile: each note has a number of its own, to forget it by.
constexpr int NoUnfinishedFile = -1;
// The note's number, or NoUnfinishedFile when the name is too long or every note is in use.
int NoteUnfinishedFile(int folder, const char* name);
// Sets the number to NoUnfinishedFile, so that it cannot forget a note made later in its place.
void ForgetUnfinishedFile(int& note);
// Removes every file noted, for an end from inside a signal handler. Async-signal-safe.
void RemoveUnfinishedFiles();

// Holds off the signals that end the program, crashes included, for as long as it lives.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace host
