// The PC's ports, DOS and the BIOS for the 80186 programs: the entry points of services.asm,
// which platform/pc/pc.h, platform/pc/bios.h and the DOS tests' services wrap under the same
// names as the 386 build's inline assembly. Arguments and results follow the MSP430 ABI the
// translated code uses.
#pragma once

#include <stdint.h>

extern "C" {
uint8_t DosInPort(uint16_t port);
void DosOutPort(uint16_t port, uint8_t value);
void DosWriteDollarString(const char* text);
[[noreturn]] void DosExit(uint8_t code);
// CH hours, CL minutes in the high word; DH seconds, DL hundredths in the low one.
uint32_t DosGetTime();
// The segment in the high word, the offset in the low one.
uint32_t DosGetVector(uint8_t number);
void DosSetVector(uint8_t number, uint16_t offset, uint16_t segment);
uint16_t DosProgramSegment();
uint16_t DosPspWord(uint16_t offset);
uint8_t DosPspByte(uint16_t offset);
void DosPokeFar(uint16_t segment, uint16_t offset, uint8_t value);
uint8_t DosPeekFar(uint16_t segment, uint16_t offset);
void DosCopyFar(void* destination, uint16_t sourceSegment, uint16_t count);
void DosDisableInterrupts();
void DosEnableInterrupts();
[[noreturn]] void DosKeepResident(uint16_t paragraphs);
uint16_t DosReturnCode();
int32_t DosWriteHandle(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count);
int32_t DosOpenForWriting(const char* name, bool create);
void DosSeekToEnd(uint16_t handle);
void DosClose(uint16_t handle);
uint8_t BiosGetVideoMode();
void BiosSetVideoMode(uint8_t mode);
bool BiosKeyWaiting();
// The keystroke in the low word; the high word 1 when one waits, 0 when none does.
uint32_t BiosPeekKey();
uint16_t BiosTakeKey();
bool BiosStoreKey(uint16_t keystroke);
}
