// The few BIOS, DOS and port services the DOS programs use, as inline wrappers.
//
// GCC's 16-bit code treats memory as flat and keeps DS, ES and SS equal to the program's one
// segment, so a wrapper that loads a segment register puts it back before returning; far
// memory is reached through GS, which GCC never uses. The BIOS and DOS preserve the upper
// halves of the 32-bit registers, so only the 16-bit registers a service returns in are
// clobbered.
#pragma once

#include <stdint.h>

namespace dos {

struct InterruptVector {
  uint16_t offset;
  uint16_t segment;
};

inline uint8_t InPort(uint16_t port) {
  uint8_t value;
  __asm__ volatile("inb %1, %0" : "=a"(value) : "d"(port));
  return value;
}

inline void OutPort(uint16_t port, uint8_t value) {
  __asm__ volatile("outb %0, %1" : : "a"(value), "d"(port));
}

inline uint8_t GetVideoMode() {
  uint16_t ax = 0x0F00;
  // AH=0Fh also returns the page in BH.
  __asm__ volatile("int $0x10" : "+a"(ax) : : "bx", "cc");
  return static_cast<uint8_t>(ax);
}

inline void SetVideoMode(uint8_t mode) {
  uint16_t ax = mode;
  __asm__ volatile("int $0x10" : "+a"(ax) : : "cc", "memory");
}

inline bool KeyWaiting() {
  uint16_t ax = 0x0100;
  uint8_t waiting;
  __asm__ volatile("int $0x16\n\tsetnz %1" : "+a"(ax), "=q"(waiting) : : "cc");
  return waiting != 0;
}

inline uint16_t TakeKey() {
  uint16_t ax = 0x0000;
  __asm__ volatile("int $0x16" : "+a"(ax) : : "cc");
  return ax;
}

// INT 16h AH=05h: false when the buffer is full.
inline bool StoreKey(uint16_t keystroke) {
  uint16_t ax = 0x0500;
  __asm__ volatile("int $0x16" : "+a"(ax) : "c"(keystroke) : "cc");
  return static_cast<uint8_t>(ax) == 0;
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

// INT 21h AH=2Ch: CH hours, CL minutes, DH seconds, DL hundredths.
struct DosTime {
  uint16_t cx;
  uint16_t dx;
};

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

inline uint8_t PspByte(uint16_t offset) {
  uint8_t value;
  __asm__ volatile("movb (%%bx), %0" : "=q"(value) : "b"(offset) : "memory");
  return value;
}

// INT 21h AH=40h: the number of bytes written, or -1 on an error. The bytes are at
// segment:offset, which need not be the program's own segment.
inline int32_t WriteHandle(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  uint16_t ax = 0x4000;
  uint8_t failed;
  __asm__ volatile(
      "pushw %%ds\n\t"
      "movw %%si, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds\n\t"
      "setc %1"
      : "+a"(ax), "=q"(failed)
      : "b"(handle), "c"(count), "d"(offset), "S"(segment)
      : "cc", "memory");
  return failed != 0 ? -1 : ax;
}

// INT 21h AH=3Ch (create) or AH=3Dh AL=01h (open for writing): the handle, or -1.
inline int32_t OpenForWriting(const char* name, bool create) {
  uint16_t ax = create ? 0x3C00 : 0x3D01;
  uint8_t failed;
  __asm__ volatile("int $0x21\n\tsetc %1"
                   : "+a"(ax), "=q"(failed)
                   : "c"(0), "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)))
                   : "cc", "memory");
  return failed != 0 ? -1 : ax;
}

// INT 21h AX=4202h: to the end of the file.
inline void SeekToEnd(uint16_t handle) {
  uint16_t ax = 0x4202;
  uint16_t dx = 0;  // the offset's low word in, the new position's high word out
  __asm__ volatile("int $0x21" : "+a"(ax), "+d"(dx) : "b"(handle), "c"(0) : "cc");
}

inline void Close(uint16_t handle) {
  uint16_t ax = 0x3E00;
  __asm__ volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc", "memory");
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

inline uint8_t PeekFar(uint16_t segment, uint16_t offset) {
  uint8_t value;
  __asm__ volatile(
      "movw %1, %%gs\n\t"
      "movb %%gs:(%2), %0"
      : "=q"(value)
      : "r"(segment), "b"(offset)
      : "memory");
  return value;
}

}  // namespace dos
