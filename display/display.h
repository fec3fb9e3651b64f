// The only way the demo reaches the screen, the keyboard, the clock and Ctrl-Break.
//
// Each platform provides one implementation: display/dos talks to the BIOS, the VGA and DOS;
// display/standin stands in for them on a modern operating system, under each of its front ends.
#pragma once

#include <stdint.h>

// Mode 13h: FrameWidth x FrameHeight pixels of one byte each, row after row; a byte picks one of
// the DAC's entries.
const int16_t FrameWidth = 320;
const int16_t FrameHeight = 200;
// 64000 is past a 16-bit int, so the product is taken unsigned.
const uint16_t FrameBytes =
    static_cast<uint16_t>(static_cast<unsigned>(FrameWidth) * static_cast<unsigned>(FrameHeight));
const uint16_t DacEntries = 256;

const uint8_t VideoModeText = 0x03;      // 80x25 colour text
const uint8_t VideoModeGraphics = 0x13;  // 320x200, 256 colours
// Modes 00h to 03h are the colour text modes, 07h the monochrome one.
const uint8_t VideoModeLastColourText = 0x03;
const uint8_t VideoModeMonochromeText = 0x07;

struct TimeOfDay {
  uint8_t hours;  // 0-23
  uint8_t minutes;
  uint8_t seconds;
  uint8_t hundredths;
};

// Switches to text mode 03h unless a colour text mode or mode 07h is active, and starts
// noting Ctrl-Break.
void StartConsole();

// Mode 13h clears the frame to colour 0; mode 03h returns to the text console.
void SetVideoMode(uint8_t mode);

// DAC entry i receives (i, i, i); the DAC keeps the low 6 bits of each component.
void SetGreyPalette();

// Returns when the next vertical retrace begins, never inside one already under way.
void WaitRetrace();

// Stores a colour index at y * 320 + x of the frame, without a bounds check.
void SetFramePixel(uint16_t offset, uint8_t colour);

// Whether a keystroke is waiting; the keystroke stays in the buffer.
bool KeyWaiting();

// After a noted Ctrl-Break: empties the keyboard buffer, writes "^C" and a line break and ends
// the process with exit code 255. Otherwise does nothing.
void FinishConsole();

TimeOfDay ReadTimeOfDay();
