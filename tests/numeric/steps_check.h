// What the checks of both builds' per-dot steps share: each build's PerspectiveFactor must
// equal its general form for every depth and a spread of scales, and a Float48 with random bits.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <cstring>
#include <random>

#include "numeric/float48.h"
#include "numeric/real_steps.h"

namespace steps_check {

inline bool Same(const Float48& a, const Float48& b) {
  return std::memcmp(a.bytes, b.bytes, 6) == 0;
}

template <typename General>
void ExpectFactorForEveryDepth(General general) {
  for (const int scale : {300, 1, -1, 0, 7, -300, 12345, 32767, -32768}) {
    for (int depth = -32768; depth <= 32767; ++depth) {
      if (depth == 0) {
        continue;
      }
      const auto s = static_cast<int16_t>(scale);
      const auto d = static_cast<int16_t>(depth);
      ASSERT_TRUE(Same(PerspectiveFactor(s, d), general(s, d))) << scale << " / " << depth;
    }
  }
}

inline Float48 RandomFloat48(std::mt19937_64& random) {
  const uint64_t bits = random();
  Float48 x;
  for (int b = 0; b < 6; ++b) {
    x.bytes[b] = static_cast<uint8_t>(bits >> (8 * b));
  }
  return x;
}

}  // namespace steps_check
