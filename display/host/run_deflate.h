// A zlib stream for bytes whose only repeats worth taking are runs of one value, as the
// animated capture's frames are: a few dozen dots on black. zlib's own run search (Z_RLE)
// finds the same runs, but each frame is so small that its code tables are an eighth of it,
// and zlib sends them one way only; this tries every way the format allows and keeps the
// shortest (bench/capture_bench.cpp has the two side by side).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class RunDeflater {
 public:
  // Appends the zlib stream of the bytes to out: one block, of Huffman codes made for it, of
  // the fixed codes, or stored, whichever is shortest.
  void Squeeze(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out);

  // The literal and length alphabet, the distance alphabet and the code length alphabet.
  static constexpr int LiteralSymbols = 286;
  static constexpr int DistanceSymbols = 30;
  static constexpr int LengthSymbols = 19;

 private:
  void FindRuns(const uint8_t* bytes, size_t size);

  // Each token: a byte, or LiteralSymbols + a run's length.
  std::vector<uint16_t> tokens_;
  std::array<uint32_t, LiteralSymbols> literalCounts_{};
  uint32_t runs_ = 0;
};

// The code lengths of a Huffman code for the counts, none longer than limit; a symbol with no
// count gets none. A lone symbol gets one bit, as the format wants of a code of one symbol.
void FindCodeLengths(const uint32_t* counts, int symbols, int limit, uint8_t* lengths);

}  // namespace host
