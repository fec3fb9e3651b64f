// The coprocessor check under DOS: the environment block named in the program segment prefix,
// the classic port F0h and FNSTCW probe, and the tests that tell an 8087 or 80287 from a later
// coprocessor.
#include "numeric/coprocessor.h"
#include "platform/dos/pc.h"

namespace {

const uint16_t EnvironmentSegmentWord = 0x2C;
const uint16_t CoprocessorBusyPort = 0xF0;
const uint16_t ProbeSettleLoops = 20;
// After FNINIT every coprocessor reads 03xFh here; a missing one leaves the preset 0 or, on some
// boards, floats the bus to FFFFh.
const uint16_t ProbeMask = 0x0F3F;
const uint16_t ProbeExpected = 0x033F;

const uint16_t ControlWordOlder = 0x1330;
const uint16_t ControlWordLater = 0x1332;

// The environment lies outside the program's segment, where ScanFor87 cannot reach; the scan
// never looks at or past EnvironmentScanLimit, so that many bytes suffice.
char environmentCopy[EnvironmentScanLimit];

void CopyEnvironment() {
  const uint16_t segment = dos::PspWord(EnvironmentSegmentWord);
  uint16_t count = EnvironmentScanLimit;
  auto destination = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(environmentCopy));
  __asm__ volatile(
      "pushw %%ds\n\t"
      "movw %%ax, %%ds\n\t"
      "xorw %%si, %%si\n\t"
      "cld\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+c"(count), "+D"(destination)
      : "a"(segment)
      : "si", "cc", "memory");
}

bool ProbeFindsCoprocessor() {
  dos::OutPort(CoprocessorBusyPort, 0);
  uint16_t word = 0;
  __asm__ volatile("fninit\n\tfnstcw %0" : "+m"(word));
  // An 8087 stores the word some time after the processor has moved on.
  for (uint16_t i = 0; i < ProbeSettleLoops; ++i) {
    __asm__ volatile("" : : : "memory");
  }
  return (word & ProbeMask) == ProbeExpected;
}

// The 8086 and 8088 push SP as it is after the push; the 80286 and later push it as before.
bool ProcessorOlderThan286() {
  uint16_t difference;
  __asm__ volatile(
      "pushw %%sp\n\t"
      "popw %0\n\t"
      "subw %%sp, %0"
      : "=r"(difference));
  return difference != 0;
}

// The 8087 and 80287 start in projective infinity mode, in which +inf and -inf are one point
// and compare equal; the 80387 and later have only affine infinity.
bool InfinitiesCompareEqual() {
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
  const uint16_t conditionC3 = 0x4000;
  const uint16_t conditionC0C2 = 0x0500;
  return (status & (conditionC3 | conditionC0C2)) == conditionC3;
}

}  // namespace

void CheckCoprocessor() {
  CopyEnvironment();
  const Variable87 variable = ScanFor87(environmentCopy);
  const bool present = variable == Variable87::SaysPresent ||
                       (variable == Variable87::Missing && ProbeFindsCoprocessor());
  if (!present) {
    dos::WriteDollarString("Numeric co-processor required\r\n$");
    dos::Exit(CoprocessorRequiredExitCode);
  }
  const uint16_t word =
      ProcessorOlderThan286() || InfinitiesCompareEqual() ? ControlWordOlder : ControlWordLater;
  __asm__ volatile("fninit\n\tfldcw %0" : : "m"(word));
}
