// The PC's own facts under DOS, for every part of the DOS programs: the processor's ports, the
// program segment prefix, memory in other segments, interrupt vectors, the clock, and the way
// out through DOS.
//
// The 386 build's GCC 16-bit code treats memory as flat and keeps DS, ES and SS equal to the
// program's one segment, so a wrapper that loads a segment register puts it back before returning;
// far memory is reached through GS, which GCC never uses. The BIOS and DOS preserve the upper
// halves of the 32-bit registers, so only the 16-bit registers a service returns in are
// clobbered.
#pragma once

#include <stdint.h>

#if defined(__MSP430__)
#include "platform/pc/i186/services.h"
#endif

namespace dos {

// Where mode 13h's frame memory starts.
const uint16_t FrameSegment = 0xA000;

struct InterruptVector {
  uint16_t offset;
  uint16_t segment;
};

// INT 21h AH=2Ch: CH hours, CL minutes, DH seconds, DL hundredths.
struct DosTime {
  uint16_t cx;
  uint16_t dx;
};

#if defined(__MSP430__)
// The 80186 build: the same services in 80186 assembly.
inline uint8_t InPort(uint16_t port) {
  return DosInPort(port);
}

inline void OutPort(uint16_t port, uint8_t value) {
  DosOutPort(port, value);
}

inline void WriteDollarString(const char* text) {
  DosWriteDollarString(text);
}

[[noreturn]] inline void Exit(uint8_t code) {
  DosExit(code);
}

inline DosTime GetTime() {
  const uint32_t time = DosGetTime();
  return DosTime{static_cast<uint16_t>(time >> 16), static_cast<uint16_t>(time)};
}

inline InterruptVector GetVector(uint8_t number) {
  const uint32_t vector = DosGetVector(number);
  return InterruptVector{static_cast<uint16_t>(vector), static_cast<uint16_t>(vector >> 16)};
}

inline void SetVector(uint8_t number, InterruptVector vector) {
  DosSetVector(number, vector.offset, vector.segment);
}

inline uint16_t ProgramSegment() {
  return DosProgramSegment();
}

inline uint16_t PspWord(uint16_t offset) {
  return DosPspWord(offset);
}

inline void PokeFar(uint16_t segment, uint16_t offset, uint8_t value) {
  DosPokeFar(segment, offset, value);
}

inline void CopyFromSegment(uint16_t segment, char* destination, uint16_t count) {
  DosCopyFar(destination, segment, count);
}
#else

inline uint8_t InPort(uint16_t port) {
  uint8_t value;
  __asm__ volatile("inb %1, %0" : "=a"(value) : "d"(port));
  return value;
}

inline void OutPort(uint16_t port, uint8_t value) {
  __asm__ volatile("outb %0, %1" : : "a"(value), "d"(port));
}

// INT 21h AH=09h writes up to the first '$'.
inline void WriteDollarString(const char* text) {
  uint16_t ax = 0x0900;
  __asm__ volatile("int $0x21"
                   : "+a"(ax)
                   : "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text)))
                   : "cc", "memory");
}

[[noreturn]] inline void Exit(uint8_t code) {
  __asm__ volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)));
  __builtin_unreachable();
}

inline DosTime GetTime() {
  uint16_t ax = 0x2C00;
  DosTime time;
  __asm__ volatile("int $0x21" : "+a"(ax), "=c"(time.cx), "=d"(time.dx) : : "cc");
  return time;
}

// INT 21h AH=35h returns the vector in ES:BX, so ES is saved around it.
inline InterruptVector GetVector(uint8_t number) {
  uint16_t ax = static_cast<uint16_t>(0x3500 | number);
  InterruptVector vector;
  __asm__ volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %%cx\n\t"
      "popw %%es"
      : "+a"(ax), "=b"(vector.offset), "=c"(vector.segment)
      :
      : "cc");
  return vector;
}

// INT 21h AH=25h takes the vector in DS:DX.
inline void SetVector(uint8_t number, InterruptVector vector) {
  uint16_t ax = static_cast<uint16_t>(0x2500 | number);
  __asm__ volatile(
      "pushw %%ds\n\t"
      "movw %%cx, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax)
      : "d"(vector.offset), "c"(vector.segment)
      : "cc", "memory");
}

// The program's own segment: CS, DS, ES and SS are all the same in a .COM program.
inline uint16_t ProgramSegment() {
  uint16_t segment;
  __asm__("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// A word of the program segment prefix, which a .COM program sees at offset 0 of its segment.
inline uint16_t PspWord(uint16_t offset) {
  uint16_t value;
  __asm__ volatile("movw (%%bx), %0" : "=r"(value) : "b"(offset) : "memory");
  return value;
}

// count bytes from offset 0 of another segment to the program's own segment.
inline void CopyFromSegment(uint16_t segment, char* destination, uint16_t count) {
  auto offset = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(destination));
  __asm__ volatile(
      "pushw %%ds\n\t"
      "movw %%ax, %%ds\n\t"
      "xorw %%si, %%si\n\t"
      "cld\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+c"(count), "+D"(offset)
      : "a"(segment)
      : "si", "cc", "memory");
}

// A byte in another segment, through GS.
inline void PokeFar(uint16_t segment, uint16_t offset, uint8_t value) {
  __asm__ volatile(
      "movw %0, %%gs\n\t"
      "movb %2, %%gs:(%1)"
      :
      : "r"(segment), "b"(offset), "q"(value)
      : "memory");
}

#endif

}  // namespace dos
