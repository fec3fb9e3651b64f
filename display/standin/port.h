// What a front end does for the stand-in PC: the stand-in keeps the machine, the retrace
// schedule and the test controls, and asks its front end to show, wait, read input and end.
// Each front end (Linux, the web page) defines these once, and is chosen by what is linked, as
// display.h is: in the page a wait must be reachable by direct calls alone, for asyncify to
// suspend the program there.
#pragma once

#include <cstdint>

#include "display/display.h"
#include "display/standin/machine.h"

namespace standin {

// The video mode has changed: mode 13h shows the frame, any other mode the text console.
void ChangeShownMode(const Machine& machine);
// The frame drawn since the last retrace is complete: the demo has made its next display call.
// For whoever keeps every frame; it may store a keystroke to end the run.
void FinishFrame(Machine& machine);
// Shows the frame as it stands; the retrace waited for next begins at dueNanos
// (CLOCK_MONOTONIC).
void ShowFrame(const Machine& machine, int64_t dueNanos);
// Whether input can arrive while a retrace is awaited; when not, the wait is a single one.
bool InputWhileWaiting();
// Whether WaitUntil returns early by itself once input has come: then the wait is a single
// one too, with the input read each time it returns.
bool WaitEndsOnInput();
// Returns by that moment, or soon for one already past, doing the front end's own work
// meanwhile.
void WaitUntil(int64_t nanos);
// Takes pending input into the machine without waiting.
void PollInput(Machine& machine);
// The keyboard buffer is being emptied after a Ctrl-Break: drop what was typed ahead too.
void DiscardInput();
// A paced retrace due at dueNanos began, and its wait returned at reachedNanos.
void NoteRetrace(int64_t dueNanos, int64_t reachedNanos);
// The local time of day.
TimeOfDay ReadLocalTime();
// Gives back the screen, writes the text to the console and ends the program with the code.
[[noreturn]] void EndRun(int exitCode, const char* consoleText);

}  // namespace standin
