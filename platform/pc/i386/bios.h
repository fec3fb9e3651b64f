// The video and keyboard BIOS for the 386 build, in GCC's inline assembly
// (platform/pc/bios.h declares them). The BIOS preserves the upper halves of the 32-bit
// registers, so only the 16-bit registers a service returns in are clobbered.
#pragma once

#include <stdint.h>

namespace bios {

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

inline bool PeekKey(uint16_t& keystroke) {
  uint16_t ax = 0x0100;
  uint8_t waiting;
  __asm__ volatile("int $0x16\n\tsetnz %1" : "+a"(ax), "=q"(waiting) : : "cc");
  keystroke = ax;
  return waiting != 0;
}

inline uint16_t TakeKey() {
  uint16_t ax = 0x0000;
  __asm__ volatile("int $0x16" : "+a"(ax) : : "cc");
  return ax;
}

inline bool StoreKey(uint16_t keystroke) {
  uint16_t ax = 0x0500;
  __asm__ volatile("int $0x16" : "+a"(ax) : "c"(keystroke) : "cc");
  return static_cast<uint8_t>(ax) == 0;
}

}  // namespace bios
