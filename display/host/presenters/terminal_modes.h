// The terminal the program runs in, taken over and given back: its input modes and its
// alternate screen. What is taken is recorded here, so that a signal handler can give it back
// too; the functions that say so are async-signal-safe.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>

namespace host {

// Checks that standard input and output are one terminal that can show the picture, reads its
// modes and opens a descriptor of our own for output; false with the reason otherwise.
bool OpenTerminal(termios& original, int& outputFd, std::string& whyNot);

// No line editing and no echo, so a key is there as soon as it is typed and leaves no mark.
termios RawModes(const termios& original);

// Records what giving back needs, before anything is taken.
void RecordTerminal(int outputFd, const termios& original);
void ForgetTerminal();

// What erases a picture the terminal keeps apart from its cells, written whenever the screen
// is given back; the text must stay in place until ForgetTerminal.
void RecordGraphicsErase(const char* erase, size_t size);

void TakeModes(const termios& modes);
void TakeScreen();
// Async-signal-safe.
void GiveBackScreen();
// Screen, then modes. Async-signal-safe.
void GiveBackTerminal();

// Erases the screen, for a picture laid out afresh.
extern const char ClearScreen[];

}  // namespace host
