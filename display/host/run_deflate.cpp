#include "display/host/run_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// The deflate format's facts (RFC 1951).
constexpr int EndOfBlock = 256;
constexpr int FirstLengthSymbol = 257;
constexpr int ShortestRun = 3;
constexpr int LongestRun = 258;
constexpr int LongestCode = 15;
constexpr int LongestLengthCode = 7;
constexpr int LengthCodes = 29;
constexpr uint16_t LengthBase[LengthCodes] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                              15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                              67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LengthExtra[LengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The code length alphabet's repeats: the last length 3 to 6 times, zeros 3 to 10 times and 11
// to 138 times, each with its count in extra bits.
constexpr int RepeatLast = 16;
constexpr int RepeatZeros = 17;
constexpr int RepeatManyZeros = 18;
constexpr uint8_t RepeatExtra[3] = {2, 3, 7};
// The order the code length code's own lengths are sent in.
constexpr uint8_t LengthOrder[RunDeflater::LengthSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                             11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr size_t LongestStored = 65535;
constexpr int StoredBlock = 0;
constexpr int FixedBlock = 1;
constexpr int DynamicBlock = 2;
// A 32 KiB window and the check bits that make the header a multiple of 31.
constexpr uint8_t ZlibHeader[] = {0x78, 0x01};
// A token above this is a run of (token - RunToken) bytes.
constexpr int RunToken = 256;

struct RunCodes {
  uint8_t code[LongestRun + 1];  // the length code's index for each run length
};

constexpr RunCodes MakeRunCodes() {
  RunCodes codes{};
  for (int length = ShortestRun, code = 0; length <= LongestRun; ++length) {
    while (code + 1 < LengthCodes && LengthBase[code + 1] <= length) {
      ++code;
    }
    codes.code[length] = static_cast<uint8_t>(code);
  }
  return codes;
}

constexpr RunCodes RunCode = MakeRunCodes();

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t value, int count) {
    bits_ |= uint64_t{value} << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      filled_ -= 8;
    }
  }
  void Align() {
    if (filled_ > 0) {
      Put(0, 8 - filled_);
    }
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t bits_ = 0;
  int filled_ = 0;
};

uint32_t Reversed(uint32_t code, int length) {
  uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) {
    reversed = reversed << 1 | (code >> i & 1);
  }
  return reversed;
}

// The canonical code of each length, its bits reversed, since deflate sends codes from their
// first bit while packing everything else from the lowest.
void AssignCodes(const uint8_t* lengths, int symbols, uint16_t* codes) {
  int perLength[LongestCode + 1] = {};
  for (int s = 0; s < symbols; ++s) {
    ++perLength[lengths[s]];
  }
  perLength[0] = 0;
  int next[LongestCode + 1] = {};
  for (int bits = 1, code = 0; bits <= LongestCode; ++bits) {
    code = (code + perLength[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int s = 0; s < symbols; ++s) {
    const int length = lengths[s];
    codes[s] = length == 0 ? 0 : static_cast<uint16_t>(Reversed(next[length]++, length));
  }
}

struct LengthRun {
  uint8_t symbol;
  uint8_t extra;
};

// The code lengths as the code length alphabet sends them, using the repeats that ways allows
// (bit 0 for RepeatLast, 1 for RepeatZeros, 2 for RepeatManyZeros). Returns how many.
int RunLengths(const uint8_t* lengths, int count, int ways, LengthRun* out) {
  int n = 0;
  for (int i = 0; i < count;) {
    const uint8_t value = lengths[i];
    int same = 1;
    while (i + same < count && lengths[i + same] == value) {
      ++same;
    }
    i += same;
    if (value == 0) {
      for (; (ways & 4) != 0 && same >= 11; same -= std::min(same, 138)) {
        out[n++] = LengthRun{RepeatManyZeros, static_cast<uint8_t>(std::min(same, 138) - 11)};
      }
      for (; (ways & 2) != 0 && same >= 3; same -= std::min(same, 10)) {
        out[n++] = LengthRun{RepeatZeros, static_cast<uint8_t>(std::min(same, 10) - 3)};
      }
    } else {
      out[n++] = LengthRun{value, 0};
      --same;
      for (; (ways & 1) != 0 && same >= 3; same -= std::min(same, 6)) {
        out[n++] = LengthRun{RepeatLast, static_cast<uint8_t>(std::min(same, 6) - 3)};
      }
    }
    for (; same > 0; --same) {
      out[n++] = LengthRun{value, 0};
    }
  }
  return n;
}

int ExtraBitsOf(int lengthSymbol) {
  return lengthSymbol >= RepeatLast ? RepeatExtra[lengthSymbol - RepeatLast] : 0;
}

// A block's code tables, as sent at their shortest.
struct Tables {
  uint8_t literal[RunDeflater::LiteralSymbols] = {};
  uint8_t distance[RunDeflater::DistanceSymbols] = {};
  int literals = FirstLengthSymbol;  // HLIT
  int distances = 1;                 // HDIST
  LengthRun runs[RunDeflater::LiteralSymbols + RunDeflater::DistanceSymbols] = {};
  int runCount = 0;
  uint8_t lengthCode[RunDeflater::LengthSymbols] = {};
  int lengthCodes = 4;  // HCLEN
  size_t bits = 0;      // the header's, from HLIT on
};

// Of the ways the repeats allow, the one that sends the tables in the fewest bits. Runs of many
// zeros always pay, between the frame's few colours and the lengths.
void ChooseHeader(Tables& tables) {
  uint8_t sequence[RunDeflater::LiteralSymbols + RunDeflater::DistanceSymbols];
  std::memcpy(sequence, tables.literal, static_cast<size_t>(tables.literals));
  std::memcpy(sequence + tables.literals, tables.distance, static_cast<size_t>(tables.distances));
  const int count = tables.literals + tables.distances;
  tables.bits = SIZE_MAX;
  LengthRun runs[RunDeflater::LiteralSymbols + RunDeflater::DistanceSymbols];
  for (int ways = 4; ways < 8; ++ways) {
    const int runCount = RunLengths(sequence, count, ways, runs);
    uint32_t counts[RunDeflater::LengthSymbols] = {};
    for (int r = 0; r < runCount; ++r) {
      ++counts[runs[r].symbol];
    }
    uint8_t lengths[RunDeflater::LengthSymbols];
    FindCodeLengths(counts, RunDeflater::LengthSymbols, LongestLengthCode, lengths);
    int sent = RunDeflater::LengthSymbols;
    while (sent > 4 && lengths[LengthOrder[sent - 1]] == 0) {
      --sent;
    }
    size_t bits = 5 + 5 + 4 + 3 * static_cast<size_t>(sent);
    for (int s = 0; s < RunDeflater::LengthSymbols; ++s) {
      bits += counts[s] * static_cast<size_t>(lengths[s] + ExtraBitsOf(s));
    }
    if (bits < tables.bits) {
      tables.bits = bits;
      std::copy(runs, runs + runCount, tables.runs);
      tables.runCount = runCount;
      std::copy(lengths, lengths + RunDeflater::LengthSymbols, tables.lengthCode);
      tables.lengthCodes = sent;
    }
  }
}

// The fixed code's literals and lengths count two more that are never sent, yet take their
// place among the codes of eight bits, before those of nine.
constexpr int FixedLiteralSymbols = 288;

void FixedTables(uint8_t* literal, uint8_t* distance) {
  for (int s = 0; s < FixedLiteralSymbols; ++s) {
    literal[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  }
  std::fill(distance, distance + RunDeflater::DistanceSymbols, 5);
}

// Counts made alike where they nearly are, so that their code lengths come out equal and the
// header sends them as repeats: a stretch of symbols whose counts stay within near of their
// running mean takes that mean. Symbols with no count, already repeats, are left alone.
void SmoothCounts(const uint32_t* counts, int symbols, uint32_t near, uint32_t* smoothed) {
  std::copy(counts, counts + symbols, smoothed);
  int begin = 0;
  uint64_t sum = 0;
  for (int s = 0; s <= symbols; ++s) {
    const int stretch = s - begin;
    const bool ends = s == symbols || counts[s] == 0 ||
                      (stretch > 0 && (counts[s] + near * stretch < sum ||
                                       counts[s] * stretch > sum + near * stretch));
    if (ends) {
      if (stretch >= 4) {
        const auto mean = static_cast<uint32_t>((sum + stretch / 2) / stretch);
        std::fill(smoothed + begin, smoothed + s, mean == 0 ? 1 : mean);
      }
      begin = s;
      sum = 0;
      if (s < symbols && counts[s] == 0) {
        begin = s + 1;
        continue;
      }
    }
    if (s < symbols) {
      sum += counts[s];
    }
  }
}

// The block's bits with a code made for these counts, and the tables to send it with.
size_t DynamicBits(const uint32_t* counts, const uint32_t* literalCounts, uint32_t runs,
                   Tables& tables) {
  FindCodeLengths(counts, RunDeflater::LiteralSymbols, LongestCode, tables.literal);
  // One distance, of one bit; none at all is a lone code of no bits.
  tables.distance[0] = runs > 0 ? 1 : 0;
  for (int s = RunDeflater::LiteralSymbols; s > FirstLengthSymbol; --s) {
    if (tables.literal[s - 1] != 0) {
      tables.literals = s;
      break;
    }
  }
  ChooseHeader(tables);
  size_t bits = tables.bits + runs * size_t{tables.distance[0]};
  for (int s = 0; s < RunDeflater::LiteralSymbols; ++s) {
    const size_t extra = s >= FirstLengthSymbol ? LengthExtra[s - FirstLengthSymbol] : 0;
    bits += literalCounts[s] * (tables.literal[s] + extra);
  }
  return bits;
}

}  // namespace

void FindCodeLengths(const uint32_t* counts, int symbols, int limit, uint8_t* lengths) {
  std::fill(lengths, lengths + symbols, 0);
  // Each leaf's count above, its symbol below: sorting these sorts the leaves.
  uint64_t leaves[RunDeflater::LiteralSymbols];
  size_t n = 0;
  for (int s = 0; s < symbols && s < RunDeflater::LiteralSymbols; ++s) {
    if (counts[s] > 0) {
      leaves[n++] = uint64_t{counts[s]} << 16 | static_cast<uint64_t>(s);
    }
  }
  if (n <= 1) {
    if (n == 1) {
      lengths[leaves[0] & 0xFFFF] = 1;
    }
    return;
  }
  uint64_t weight[2 * RunDeflater::LiteralSymbols];
  uint16_t parent[2 * RunDeflater::LiteralSymbols];
  uint8_t depth[2 * RunDeflater::LiteralSymbols];
  for (;;) {
    std::sort(leaves, leaves + n);
    for (size_t i = 0; i < n; ++i) {
      weight[i] = leaves[i] >> 16;
    }
    // Two queues: the leaves in order, and the joined nodes, which come out in order too.
    size_t leaf = 0;
    size_t joined = n;
    for (size_t next = n; next < 2 * n - 1; ++next) {
      size_t pick[2];
      for (size_t& p : pick) {
        if (leaf < n && (joined >= next || weight[leaf] <= weight[joined])) {
          p = leaf++;
        } else {
          p = joined++;
        }
      }
      weight[next] = weight[pick[0]] + weight[pick[1]];
      parent[pick[0]] = static_cast<uint16_t>(next);
      parent[pick[1]] = static_cast<uint16_t>(next);
    }
    depth[2 * n - 2] = 0;
    int deepest = 0;
    for (size_t i = 2 * n - 2; i-- > 0;) {
      depth[i] = static_cast<uint8_t>(depth[parent[i]] + 1);
      deepest = std::max<int>(deepest, depth[i]);
    }
    if (deepest <= limit) {
      for (size_t i = 0; i < n; ++i) {
        lengths[leaves[i] & 0xFFFF] = depth[i];
      }
      return;
    }
    // Too deep: flatten the counts and build again, which ends at a balanced tree at worst.
    for (size_t i = 0; i < n; ++i) {
      const uint64_t count = leaves[i] >> 16;
      leaves[i] = (count + 1) / 2 << 16 | (leaves[i] & 0xFFFF);
    }
  }
}

void RunDeflater::FindRuns(const uint8_t* bytes, size_t size) {
  tokens_.clear();
  literalCounts_.fill(0);
  runs_ = 0;
  size_t i = 0;
  while (i < size) {
    size_t run = 0;
    if (i > 0) {
      const size_t most = std::min(size - i, static_cast<size_t>(LongestRun));
      const uint64_t repeated = bytes[i - 1] * uint64_t{0x0101010101010101};
      // Eight bytes at a time: the runs are mostly long ones of black.
      for (; run + 8 <= most; run += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i + run, sizeof word);
        if (word != repeated) {
          break;
        }
      }
      while (run < most && bytes[i + run] == bytes[i - 1]) {
        ++run;
      }
    }
    if (run >= ShortestRun) {
      tokens_.push_back(static_cast<uint16_t>(RunToken + run));
      ++literalCounts_[FirstLengthSymbol + RunCode.code[run]];
      ++runs_;
      i += run;
    } else {
      tokens_.push_back(bytes[i]);
      ++literalCounts_[bytes[i]];
      ++i;
    }
  }
  literalCounts_[EndOfBlock] = 1;
}

void RunDeflater::Squeeze(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out) {
  FindRuns(bytes, size);
  Tables dynamic;
  size_t dynamicBits = DynamicBits(literalCounts_.data(), literalCounts_.data(), runs_, dynamic);
  // How near counts must be to be made alike: tried in turn, as what pays differs by frame.
  for (const uint32_t near : {4u, 8u, 16u}) {
    uint32_t smoothed[LiteralSymbols];
    SmoothCounts(literalCounts_.data(), LiteralSymbols, near, smoothed);
    Tables alike;
    if (const size_t bits = DynamicBits(smoothed, literalCounts_.data(), runs_, alike);
        bits < dynamicBits) {
      dynamic = alike;
      dynamicBits = bits;
    }
  }
  uint8_t fixedLiteral[FixedLiteralSymbols];
  uint8_t fixedDistance[DistanceSymbols];
  FixedTables(fixedLiteral, fixedDistance);
  size_t fixedBits = runs_ * size_t{fixedDistance[0]};
  for (int s = 0; s < LiteralSymbols; ++s) {
    const size_t extra = s >= FirstLengthSymbol ? LengthExtra[s - FirstLengthSymbol] : 0;
    fixedBits += literalCounts_[s] * (fixedLiteral[s] + extra);
  }
  const size_t storedBits = (size + 5 * (size / LongestStored + 1)) * 8;

  out.insert(out.end(), std::begin(ZlibHeader), std::end(ZlibHeader));
  BitWriter writer(out);
  if (storedBits <= std::min(dynamicBits, fixedBits)) {
    size_t done = 0;
    do {
      const size_t part = std::min(size - done, LongestStored);
      writer.Put(done + part == size ? 1 : 0, 1);
      writer.Put(StoredBlock, 2);
      writer.Align();
      writer.Put(static_cast<uint32_t>(part), 16);
      writer.Put(static_cast<uint32_t>(~part & 0xFFFF), 16);
      out.insert(out.end(), bytes + done, bytes + done + part);
      done += part;
    } while (done < size);
  } else {
    const bool fixed = fixedBits <= dynamicBits;
    const uint8_t* literal = fixed ? fixedLiteral : dynamic.literal;
    const uint8_t* distance = fixed ? fixedDistance : dynamic.distance;
    writer.Put(1, 1);
    writer.Put(fixed ? FixedBlock : DynamicBlock, 2);
    if (!fixed) {
      writer.Put(static_cast<uint32_t>(dynamic.literals - FirstLengthSymbol), 5);
      writer.Put(static_cast<uint32_t>(dynamic.distances - 1), 5);
      writer.Put(static_cast<uint32_t>(dynamic.lengthCodes - 4), 4);
      for (int i = 0; i < dynamic.lengthCodes; ++i) {
        writer.Put(dynamic.lengthCode[LengthOrder[i]], 3);
      }
      uint16_t lengthCode[LengthSymbols];
      AssignCodes(dynamic.lengthCode, LengthSymbols, lengthCode);
      for (int r = 0; r < dynamic.runCount; ++r) {
        const LengthRun& run = dynamic.runs[r];
        writer.Put(lengthCode[run.symbol], dynamic.lengthCode[run.symbol]);
        writer.Put(run.extra, ExtraBitsOf(run.symbol));
      }
    }
    uint16_t literalCode[FixedLiteralSymbols];
    uint16_t distanceCode[DistanceSymbols];
    AssignCodes(literal, fixed ? FixedLiteralSymbols : LiteralSymbols, literalCode);
    AssignCodes(distance, DistanceSymbols, distanceCode);
    for (const uint16_t token : tokens_) {
      if (token < RunToken) {
        writer.Put(literalCode[token], literal[token]);
        continue;
      }
      const int length = token - RunToken;
      const int code = RunCode.code[length];
      writer.Put(literalCode[FirstLengthSymbol + code], literal[FirstLengthSymbol + code]);
      writer.Put(static_cast<uint32_t>(length - LengthBase[code]), LengthExtra[code]);
      writer.Put(distanceCode[0], distance[0]);
    }
    writer.Put(literalCode[EndOfBlock], literal[EndOfBlock]);
    writer.Align();
  }
  const uLong check = adler32(adler32(0, nullptr, 0), bytes, static_cast<uInt>(size));
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(check >> shift));
  }
}

}  // namespace host
