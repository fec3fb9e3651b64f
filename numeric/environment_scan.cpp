#include "numeric/coprocessor.h"

Variable87 ScanFor87(const char* block) {
  uint16_t at = 0;
  // Bytes at or past the limit are never looked at.
  auto byte = [&](uint16_t index) -> char {
    return index < EnvironmentScanLimit ? block[index] : 0;
  };
  while (at < EnvironmentScanLimit && block[at] != 0) {
    if (byte(at) == '8' && byte(at + 1) == '7' && byte(at + 2) == '=') {
      if (at + 3 >= EnvironmentScanLimit) {
        return Variable87::Missing;
      }
      return Variable87FromValue(block[at + 3]);
    }
    while (at < EnvironmentScanLimit && block[at] != 0) {
      ++at;
    }
    ++at;
  }
  return Variable87::Missing;
}
