// What only the DOSBox tests' programs ask of the machine beyond platform/: the coprocessor's
// control word, for REPORT.
#pragma once

#include <stdint.h>

namespace dos {

#if defined(__MSP430__)
// In tests/programs/dos/i186/control_word.asm, which only REPORT links.
extern "C" uint16_t StoreControlWord();
#else
inline uint16_t StoreControlWord() {
  uint16_t controlWord = 0;
  __asm__ volatile("fnstcw %0\n\tfwait" : "=m"(controlWord));
  return controlWord;
}
#endif

}  // namespace dos
