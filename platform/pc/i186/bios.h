// The video and keyboard BIOS for the 80186 build: calls into bios.asm beside this file
// (platform/pc/bios.h declares them).
#pragma once

#include <stdint.h>

extern "C" {
uint8_t BiosGetVideoMode();
void BiosSetVideoMode(uint8_t mode);
bool BiosKeyWaiting();
// The keystroke in the low word; the high word 1 when one waits, 0 when none does.
uint32_t BiosPeekKey();
uint16_t BiosTakeKey();
bool BiosStoreKey(uint16_t keystroke);
}

namespace bios {

inline uint8_t GetVideoMode() {
  return BiosGetVideoMode();
}

inline void SetVideoMode(uint8_t mode) {
  BiosSetVideoMode(mode);
}

inline bool KeyWaiting() {
  return BiosKeyWaiting();
}

inline bool PeekKey(uint16_t& keystroke) {
  const uint32_t peeked = BiosPeekKey();
  keystroke = static_cast<uint16_t>(peeked);
  return (peeked >> 16) != 0;
}

inline uint16_t TakeKey() {
  return BiosTakeKey();
}

inline bool StoreKey(uint16_t keystroke) {
  return BiosStoreKey(keystroke);
}

}  // namespace bios
