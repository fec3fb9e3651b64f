// The PC's own facts for the 386 build, in GCC's inline assembly (platform/pc/pc.h declares
// them).
//
// GCC's 16-bit code treats memory as flat and keeps DS, ES and SS equal to the program's one
// segment, so a function that loads a segment register puts it back before returning; far memory
// is reached through GS, which GCC never uses.
#pragma once

#include <stdint.h>

namespace pc {

inline uint8_t InPort(uint16_t port) {
  uint8_t value;
  __asm__ volatile("inb %1, %0" : "=a"(value) : "d"(port));
  return value;
}

inline void OutPort(uint16_t port, uint8_t value) {
  __asm__ volatile("outb %0, %1" : : "a"(value), "d"(port));
}

inline void DisableInterrupts() {
  __asm__ volatile("cli" : : : "memory");
}

inline void EnableInterrupts() {
  __asm__ volatile("sti" : : : "memory");
}

// CS, DS, ES and SS are all the same in a .COM program.
inline uint16_t ProgramSegment() {
  uint16_t segment;
  __asm__("movw %%cs, %0" : "=r"(segment));
  return segment;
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

inline void PokeFar(uint16_t segment, uint16_t offset, uint8_t value) {
  __asm__ volatile(
      "movw %0, %%gs\n\t"
      "movb %2, %%gs:(%1)"
      :
      : "r"(segment), "b"(offset), "q"(value)
      : "memory");
}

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

}  // namespace pc
