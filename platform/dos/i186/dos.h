// DOS's services for the 80186 build: calls into dos.asm beside this file
// (platform/dos/dos.h declares them). Arguments and results follow the MSP430 ABI the
// translated code uses.
#pragma once

#include <stdint.h>

extern "C" {
void DosWriteDollarString(const char* text);
[[noreturn]] void DosExit(uint8_t code);
[[noreturn]] void DosKeepResident(uint16_t paragraphs);
uint16_t DosReturnCode();
// CH hours, CL minutes in the high word; DH seconds, DL hundredths in the low one.
uint32_t DosGetTime();
// The segment in the high word, the offset in the low one.
uint32_t DosGetVector(uint8_t number);
void DosSetVector(uint8_t number, uint16_t offset, uint16_t segment);
uint16_t DosPspWord(uint16_t offset);
uint8_t DosPspByte(uint16_t offset);
int32_t DosOpenForWriting(const char* name, bool create);
int32_t DosWriteHandle(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count);
void DosSeekToEnd(uint16_t handle);
void DosClose(uint16_t handle);
}

namespace dos {

inline void WriteDollarString(const char* text) {
  DosWriteDollarString(text);
}

[[noreturn]] inline void Exit(uint8_t code) {
  DosExit(code);
}

[[noreturn]] inline void KeepResident(uint16_t paragraphs) {
  DosKeepResident(paragraphs);
}

inline uint16_t ReturnCode() {
  return DosReturnCode();
}

inline DosTime GetTime() {
  const uint32_t time = DosGetTime();
  return DosTime{static_cast<uint16_t>(time >> 16), static_cast<uint16_t>(time)};
}

inline pc::InterruptVector GetVector(uint8_t number) {
  const uint32_t vector = DosGetVector(number);
  return pc::InterruptVector{static_cast<uint16_t>(vector), static_cast<uint16_t>(vector >> 16)};
}

inline void SetVector(uint8_t number, pc::InterruptVector vector) {
  DosSetVector(number, vector.offset, vector.segment);
}

inline uint16_t PspWord(uint16_t offset) {
  return DosPspWord(offset);
}

inline uint8_t PspByte(uint16_t offset) {
  return DosPspByte(offset);
}

inline int32_t OpenForWriting(const char* name, bool create) {
  return DosOpenForWriting(name, create);
}

inline int32_t WriteHandle(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  return DosWriteHandle(handle, segment, offset, count);
}

inline void SeekToEnd(uint16_t handle) {
  DosSeekToEnd(handle);
}

inline void Close(uint16_t handle) {
  DosClose(handle);
}

}  // namespace dos
