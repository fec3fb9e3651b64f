// The PC's own facts for the 80186 build: calls into pc.asm beside this file
// (platform/pc/pc.h declares them). Arguments and results follow the MSP430 ABI the translated
// code uses.
#pragma once

#include <stdint.h>

extern "C" {
uint8_t PcInPort(uint16_t port);
void PcOutPort(uint16_t port, uint8_t value);
void PcDisableInterrupts();
void PcEnableInterrupts();
uint16_t PcProgramSegment();
uint8_t PcPeekFar(uint16_t segment, uint16_t offset);
void PcPokeFar(uint16_t segment, uint16_t offset, uint8_t value);
void PcCopyFar(void* destination, uint16_t sourceSegment, uint16_t count);
}

namespace pc {

inline uint8_t InPort(uint16_t port) {
  return PcInPort(port);
}

inline void OutPort(uint16_t port, uint8_t value) {
  PcOutPort(port, value);
}

inline void DisableInterrupts() {
  PcDisableInterrupts();
}

inline void EnableInterrupts() {
  PcEnableInterrupts();
}

inline uint16_t ProgramSegment() {
  return PcProgramSegment();
}

inline uint8_t PeekFar(uint16_t segment, uint16_t offset) {
  return PcPeekFar(segment, offset);
}

inline void PokeFar(uint16_t segment, uint16_t offset, uint8_t value) {
  PcPokeFar(segment, offset, value);
}

inline void CopyFromSegment(uint16_t segment, char* destination, uint16_t count) {
  PcCopyFar(destination, segment, count);
}

}  // namespace pc
