// The start-up check of the coprocessor build.
#pragma once

#include <stdint.h>

enum class Variable87 { Missing, SaysPresent, SaysAbsent };

// Only the first character of the value counts: Y or y says present, anything else absent.
inline Variable87 Variable87FromValue(char first) {
  return first == 'Y' || first == 'y' ? Variable87::SaysPresent : Variable87::SaysAbsent;
}

// The walk gives up after this many bytes and treats the variable as missing.
const uint16_t EnvironmentScanLimit = 0x7FFF;

// Scans an environment block in the DOS layout: NUL-terminated "NAME=value" strings, ended by an
// empty string. The first string beginning with "87=" decides, by the first character of its
// value alone: Y or y says present, anything else (an empty value too) says absent.
Variable87 ScanFor87(const char* block);

// The same decision on a host, over the process's own list of entries, ended by a null pointer,
// as the C library's getenv sees them: each entry is read on its own, so an empty one or one
// without '=' is no variable and hides nothing after it, and there is no size limit.
Variable87 ScanEntriesFor87(const char* const* entries);

// What a program that needs the coprocessor says, on standard output, when none counts as present.
const char CoprocessorRequiredNotice[] = "Numeric co-processor required";

// The exit code of a program that ends for want of a coprocessor.
const int CoprocessorRequiredExitCode = 255;

// The control words the check sets: 1330h for a processor older than the 80286 or a coprocessor
// whose infinities are projective (the 8087 and 80287), 1332h for the rest.
const uint16_t ControlWordOlder = 0x1330;
const uint16_t ControlWordLater = 0x1332;

// From the status word after comparing +inf with -inf: C3 alone says equal, as projective
// infinity makes them; C0 or C2 with it would say less or unordered.
inline bool InfinitiesCompareEqual(uint16_t status) {
  const uint16_t conditionC3 = 0x4000;
  const uint16_t conditionC0C2 = 0x0500;
  return (status & (conditionC3 | conditionC0C2)) == conditionC3;
}

inline uint16_t ControlWordFor(bool olderThan286, bool infinitiesEqual) {
  return olderThan286 || infinitiesEqual ? ControlWordOlder : ControlWordLater;
}

// Under DOS, runs before anything else. When no coprocessor counts as present, writes the notice
// and CR LF to standard output and ends the program with the exit code above; otherwise sets the
// control word (round to nearest even, 64-bit significand, precision and underflow faults masked,
// invalid operation, zero divide and overflow unmasked) and returns.
void CheckCoprocessor();

// On a host, the same check without the ending, which is the host program's to do: returns false
// when no coprocessor counts as present, otherwise sets the control word as above and returns
// true.
bool PrepareCoprocessor();
