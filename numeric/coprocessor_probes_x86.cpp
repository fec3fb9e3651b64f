// The coprocessor check's machine steps in GCC's inline assembly, for the 386 DOS build.
#include "numeric/coprocessor_probes.h"

#include "platform/pc/pc.h"

namespace {

const uint16_t CoprocessorBusyPort = 0xF0;
const uint16_t ProbeSettleLoops = 20;

}  // namespace

extern "C" {

uint16_t ProbeControlWord() {
  pc::OutPort(CoprocessorBusyPort, 0);
  uint16_t word = 0;
  __asm__ volatile("fninit\n\tfnstcw %0" : "+m"(word));
  for (uint16_t i = 0; i < ProbeSettleLoops; ++i) {
    __asm__ volatile("" : : : "memory");
  }
  return word;
}

bool ProcessorOlderThan286() {
  uint16_t difference;
  __asm__ volatile(
      "pushw %%sp\n\t"
      "popw %0\n\t"
      "subw %%sp, %0"
      : "=r"(difference));
  return difference != 0;
}

uint16_t CompareInfinities() {
  const uint32_t zero = 0;  // single-precision +0
  uint16_t status = 0;
  __asm__ volatile(
      "fninit\n\t"
      "fld1\n\t"
      "fdivs %1\n\t"
      "fld %%st(0)\n\t"
      "fchs\n\t"
      "fcompp\n\t"
      // An 8087 must finish the compare before its status word is read.
      "fwait\n\t"
      "fnstsw %0"
      : "=m"(status)
      : "m"(zero));
  return status;
}

void LoadControlWord(uint16_t word) {
  __asm__ volatile("fninit\n\tfldcw %0" : : "m"(word));
}

}  // extern "C"
