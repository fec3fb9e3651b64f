// DOS's services for the 386 build, in GCC's inline assembly (platform/dos/dos.h declares
// them). DOS preserves the upper halves of the 32-bit registers, so only the 16-bit registers a
// service returns in are clobbered; a function that loads a segment register puts it back, as
// GCC's 16-bit code keeps DS, ES and SS equal to the program's one segment.
#pragma once

#include <stdint.h>

namespace dos {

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

[[noreturn]] inline void KeepResident(uint16_t paragraphs) {
  __asm__ volatile("int $0x21" : : "a"(0x3100), "d"(paragraphs));
  __builtin_unreachable();
}

inline uint16_t ReturnCode() {
  uint16_t ax = 0x4D00;
  __asm__ volatile("int $0x21" : "+a"(ax) : : "cc");
  return ax;
}

inline DosTime GetTime() {
  uint16_t ax = 0x2C00;
  DosTime time;
  __asm__ volatile("int $0x21" : "+a"(ax), "=c"(time.cx), "=d"(time.dx) : : "cc");
  return time;
}

// AH=35h returns the vector in ES:BX, so ES is saved around it.
inline pc::InterruptVector GetVector(uint8_t number) {
  uint16_t ax = static_cast<uint16_t>(0x3500 | number);
  pc::InterruptVector vector;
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

// AH=25h takes the vector in DS:DX.
inline void SetVector(uint8_t number, pc::InterruptVector vector) {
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

inline int32_t OpenForWriting(const char* name, bool create) {
  uint16_t ax = create ? 0x3C00 : 0x3D01;
  uint8_t failed;
  __asm__ volatile("int $0x21\n\tsetc %1"
                   : "+a"(ax), "=q"(failed)
                   : "c"(0), "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)))
                   : "cc", "memory");
  return failed != 0 ? -1 : ax;
}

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

inline void SeekToEnd(uint16_t handle) {
  uint16_t ax = 0x4202;
  uint16_t dx = 0;  // the offset's low word in, the new position's high word out
  __asm__ volatile("int $0x21" : "+a"(ax), "+d"(dx) : "b"(handle), "c"(0) : "cc");
}

inline void Close(uint16_t handle) {
  uint16_t ax = 0x3E00;
  __asm__ volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc", "memory");
}

}  // namespace dos
