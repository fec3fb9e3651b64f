// The PC's own facts, for a program on a PC with DOS or without: the processor's I/O ports, the
// interrupt flag, memory in other segments (mode 13h's frame among it), and the layout of an
// interrupt vector. Each build's forms of these functions are in a folder of its own: i186/
// (calls into 80186 assembly) and i386/ (GCC's inline assembly).
#pragma once

#include <stdint.h>

namespace pc {

// Where mode 13h's frame memory starts.
const uint16_t FrameSegment = 0xA000;

struct InterruptVector {
  uint16_t offset;
  uint16_t segment;
};

inline uint8_t InPort(uint16_t port);
inline void OutPort(uint16_t port, uint8_t value);

inline void DisableInterrupts();
inline void EnableInterrupts();

// The segment the program's code runs in.
inline uint16_t ProgramSegment();

// A byte in another segment.
inline uint8_t PeekFar(uint16_t segment, uint16_t offset);
inline void PokeFar(uint16_t segment, uint16_t offset, uint8_t value);

// count bytes from offset 0 of another segment to the program's own segment.
inline void CopyFromSegment(uint16_t segment, char* destination, uint16_t count);

}  // namespace pc

#if defined(__MSP430__)
#include "platform/pc/i186/pc.h"
#else
#include "platform/pc/i386/pc.h"
#endif
