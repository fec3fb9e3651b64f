// The coprocessor check on a host operating system: the environment comes from the process,
// and presence is asked of the processor instead of probed through port F0h.
#include <cpuid.h>
#include <unistd.h>

#include "numeric/coprocessor.h"

extern char** environ;

namespace {

bool ProcessorHasFpu() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
    return false;
  }
  const unsigned fpuBit = 1u << 0;  // CPUID leaf 1, EDX bit 0: x87 on the chip
  return (edx & fpuBit) != 0;
}

void InitialiseCoprocessor() {
  __asm__ volatile("fninit");
}

void LoadControlWordAlone(uint16_t word) {
  __asm__ volatile("fldcw %0" : : "m"(word));
}

// The 8087 and 80287 start in projective infinity mode, in which +inf and -inf are one point.
bool InfinitiesAreProjective() {
  volatile long double zero = 0.0L;
  const long double positive = 1.0L / zero;
  return positive == -positive;
}

}  // namespace

bool PrepareCoprocessor() {
  // The entries themselves, not a DOS block made of them: the settings read them through getenv,
  // and the two must agree on what the environment holds.
  const Variable87 variable = ScanEntriesFor87(environ);
  const bool present =
      variable == Variable87::Missing ? ProcessorHasFpu() : variable == Variable87::SaysPresent;
  if (!present) {
    return false;
  }
  // Every host processor is past the 80286, so only the infinity test can pick the older word.
  InitialiseCoprocessor();
  const uint16_t word = ControlWordFor(false, InfinitiesAreProjective());
  InitialiseCoprocessor();
  LoadControlWordAlone(word);
  return true;
}
