// The video and keyboard BIOS services the DOS display uses (the PC's other facts:
// platform/pc/pc.h).
#pragma once

#include <stdint.h>

#if defined(__MSP430__)
#include "platform/pc/i186/services.h"
#endif

namespace dos {

#if defined(__MSP430__)
inline uint8_t GetVideoMode() {
  return BiosGetVideoMode();
}

inline void SetVideoMode(uint8_t mode) {
  BiosSetVideoMode(mode);
}

inline bool KeyWaiting() {
  return BiosKeyWaiting();
}

inline uint16_t TakeKey() {
  return BiosTakeKey();
}
#else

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

#endif

}  // namespace dos
