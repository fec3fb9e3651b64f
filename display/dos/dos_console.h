// What the DOS display adds to display.h for the programs' own start and end.
#pragma once

#include <stdint.h>

// Set by the INT 1Bh handler; cleared by FinishConsole.
extern "C" volatile uint8_t BreakNoted;

// Puts back the INT 1Bh vector if StartConsole took it over, and ends the process.
[[noreturn]] void EndDosProgram(uint8_t exitCode);
