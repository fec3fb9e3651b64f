// DOS and BIOS services only the DOSBox tests' programs use: typing a key, reading the program
// segment prefix and memory in other segments, and writing files.
#pragma once

#include <stdint.h>

#include "platform/pc/pc.h"

namespace dos {

#if defined(__MSP430__)
inline bool StoreKey(uint16_t keystroke) {
  return BiosStoreKey(keystroke);
}

inline uint8_t PspByte(uint16_t offset) {
  return DosPspByte(offset);
}

inline int32_t WriteHandle(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  return DosWriteHandle(handle, segment, offset, count);
}

inline int32_t OpenForWriting(const char* name, bool create) {
  return DosOpenForWriting(name, create);
}

inline void SeekToEnd(uint16_t handle) {
  DosSeekToEnd(handle);
}

inline void Close(uint16_t handle) {
  DosClose(handle);
}

inline uint8_t PeekFar(uint16_t segment, uint16_t offset) {
  return DosPeekFar(segment, offset);
}

inline uint16_t ReturnCode() {
  return DosReturnCode();
}

inline bool PeekKey(uint16_t& keystroke) {
  const uint32_t peeked = BiosPeekKey();
  keystroke = static_cast<uint16_t>(peeked);
  return (peeked >> 16) != 0;
}

[[noreturn]] inline void KeepResident(uint16_t paragraphs) {
  DosKeepResident(paragraphs);
}

inline void DisableInterrupts() {
  DosDisableInterrupts();
}

inline void EnableInterrupts() {
  DosEnableInterrupts();
}

// In tests/dos/i186/control_word.asm, which only REPORT links.
extern "C" uint16_t StoreControlWord();
#else

// INT 16h AH=05h: false when the buffer is full.
inline bool StoreKey(uint16_t keystroke) {
  uint16_t ax = 0x0500;
  __asm__ volatile("int $0x16" : "+a"(ax) : "c"(keystroke) : "cc");
  return static_cast<uint8_t>(ax) == 0;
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

// INT 21h AH=4Dh: the exit code and termination type of the program run last.
inline uint16_t ReturnCode() {
  uint16_t ax = 0x4D00;
  __asm__ volatile("int $0x21" : "+a"(ax) : : "cc");
  return ax;
}

// INT 16h AH=01h: true, and the keystroke, when one waits; it stays in the buffer.
inline bool PeekKey(uint16_t& keystroke) {
  uint16_t ax = 0x0100;
  uint8_t waiting;
  __asm__ volatile("int $0x16\n\tsetnz %1" : "+a"(ax), "=q"(waiting) : : "cc");
  keystroke = ax;
  return waiting != 0;
}

// INT 21h AH=31h keeps the program segment prefix and that many paragraphs after it.
[[noreturn]] inline void KeepResident(uint16_t paragraphs) {
  __asm__ volatile("int $0x21" : : "a"(0x3100), "d"(paragraphs));
  __builtin_unreachable();
}

inline void DisableInterrupts() {
  __asm__ volatile("cli" : : : "memory");
}

inline void EnableInterrupts() {
  __asm__ volatile("sti" : : : "memory");
}

inline uint16_t StoreControlWord() {
  uint16_t controlWord = 0;
  __asm__ volatile("fnstcw %0\n\tfwait" : "=m"(controlWord));
  return controlWord;
}
#endif

}  // namespace dos
