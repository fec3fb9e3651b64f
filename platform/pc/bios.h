// The PC's video and keyboard BIOS, for a program on a PC with DOS or without. Each build's
// forms are in a folder of its own (platform/pc/pc.h says which).
#pragma once

#include <stdint.h>

namespace bios {

// INT 10h AH=0Fh and AH=00h.
inline uint8_t GetVideoMode();
inline void SetVideoMode(uint8_t mode);

// INT 16h AH=01h: whether a keystroke waits in the buffer.
inline bool KeyWaiting();
// INT 16h AH=01h: true, and the keystroke, when one waits; it stays in the buffer.
inline bool PeekKey(uint16_t& keystroke);
// INT 16h AH=00h: the next keystroke, waiting for one.
inline uint16_t TakeKey();
// INT 16h AH=05h: puts a keystroke into the buffer as if typed; false when the buffer is full.
inline bool StoreKey(uint16_t keystroke);

}  // namespace bios

#if defined(__MSP430__)
#include "platform/pc/i186/bios.h"
#else
#include "platform/pc/i386/bios.h"
#endif
