// The coprocessor check under DOS: the environment block named in the program segment prefix,
// the classic port F0h and FNSTCW probe, and the tests that tell an 8086 or 80186, or an 8087 or
// 80287, from later ones (their machine steps: coprocessor_probes.h).
#include "numeric/coprocessor.h"
#include "numeric/coprocessor_probes.h"
#include "platform/dos/dos.h"
#include "platform/pc/pc.h"

namespace {

const uint16_t EnvironmentSegmentWord = 0x2C;
// After FNINIT every coprocessor reads 03xFh here; a missing one leaves the preset 0 or, on some
// boards, floats the bus to FFFFh.
const uint16_t ProbeMask = 0x0F3F;
const uint16_t ProbeExpected = 0x033F;

// The environment lies outside the program's segment, where ScanFor87 cannot reach; the scan
// never looks at or past EnvironmentScanLimit, so that many bytes suffice.
char environmentCopy[EnvironmentScanLimit];

void CopyEnvironment() {
  pc::CopyFromSegment(dos::PspWord(EnvironmentSegmentWord), environmentCopy, EnvironmentScanLimit);
}

bool ProbeFindsCoprocessor() {
  return (ProbeControlWord() & ProbeMask) == ProbeExpected;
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
  const bool older = ProcessorOlderThan286();
  LoadControlWord(ControlWordFor(older, !older && InfinitiesCompareEqual(CompareInfinities())));
}
