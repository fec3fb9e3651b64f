// The 8087 routines of numeric/x87_primitives.h on the host's own coprocessor, so that the
// coprocessor build as the 16-bit build compiles it (DOTCLOUD_X87_CALLS) runs in the tests: each
// routine loads its operands from memory, does its one operation in long double and stores the
// result, as the 8087 routines do.
#include "numeric/x87_primitives.h"

#include "numeric/extended_native.h"

namespace {

void Store(ExtendedBits* result, long double value) {
  *result = BitsOfExtended(value);
}

}  // namespace

extern "C" {

void X87Add(ExtendedBits* result, const ExtendedBits* a, const ExtendedBits* b) {
  Store(result, ExtendedFromBits(*a) + ExtendedFromBits(*b));
}

void X87Subtract(ExtendedBits* result, const ExtendedBits* a, const ExtendedBits* b) {
  Store(result, ExtendedFromBits(*a) - ExtendedFromBits(*b));
}

void X87Multiply(ExtendedBits* result, const ExtendedBits* a, const ExtendedBits* b) {
  Store(result, ExtendedFromBits(*a) * ExtendedFromBits(*b));
}

void X87Divide(ExtendedBits* result, const ExtendedBits* a, const ExtendedBits* b) {
  Store(result, ExtendedFromBits(*a) / ExtendedFromBits(*b));
}

void X87LoadInt32(ExtendedBits* result, int32_t value) {
  Store(result, ExtendedFromInt(value));
}

int32_t X87RoundToInt32(const ExtendedBits* value) {
  return RoundExtended(ExtendedFromBits(*value));
}

int32_t X87TruncateToInt32(const ExtendedBits* value) {
  return TruncateExtended(ExtendedFromBits(*value));
}

// The condition bits FCOMPP leaves: C0 below, C3 equal, all three unordered.
uint16_t X87CompareStatus(const ExtendedBits* a, const ExtendedBits* b) {
  const long double x = ExtendedFromBits(*a);
  const long double y = ExtendedFromBits(*b);
  if (x < y) {
    return 0x0100;
  }
  if (x == y) {
    return 0x4000;
  }
  return x > y ? 0 : 0x4500;
}

}  // extern "C"
