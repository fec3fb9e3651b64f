// DOS's services, for every part of the DOS programs: text output, the clock, interrupt
// vectors, the program segment prefix, files, and the way out. The PC's own facts are in
// platform/pc/. Each build's forms are in a folder of its own: i186/ (calls into 80186
// assembly) and i386/ (GCC's inline assembly).
#pragma once

#include <stdint.h>

#include "platform/pc/pc.h"

namespace dos {

// INT 21h AH=2Ch: CH hours, CL minutes, DH seconds, DL hundredths.
struct DosTime {
  uint16_t cx;
  uint16_t dx;
};

// INT 21h AH=09h writes up to the first '$'.
inline void WriteDollarString(const char* text);

[[noreturn]] inline void Exit(uint8_t code);
// INT 21h AH=31h keeps the program segment prefix and that many paragraphs after it.
[[noreturn]] inline void KeepResident(uint16_t paragraphs);
// INT 21h AH=4Dh: the exit code and termination type of the program run last.
inline uint16_t ReturnCode();

inline DosTime GetTime();

// INT 21h AH=35h and AH=25h.
inline pc::InterruptVector GetVector(uint8_t number);
inline void SetVector(uint8_t number, pc::InterruptVector vector);

// A word or byte of the program segment prefix, which a .COM program sees at offset 0 of its
// segment.
inline uint16_t PspWord(uint16_t offset);
inline uint8_t PspByte(uint16_t offset);

// INT 21h AH=3Ch (create) or AH=3Dh AL=01h (open for writing): the handle, or -1.
inline int32_t OpenForWriting(const char* name, bool create);
// INT 21h AH=40h: the number of bytes written, or -1 on an error. The bytes are at
// segment:offset, which need not be the program's own segment.
inline int32_t WriteHandle(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count);
// INT 21h AX=4202h: to the end of the file.
inline void SeekToEnd(uint16_t handle);
inline void Close(uint16_t handle);

}  // namespace dos

#if defined(__MSP430__)
#include "platform/dos/i186/dos.h"
#else
#include "platform/dos/i386/dos.h"
#endif
