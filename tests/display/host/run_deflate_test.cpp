#include "display/host/run_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace host {
namespace {

// What zlib's own inflater makes of the stream, or the reason it refuses it.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t size, std::string& why) {
  std::vector<uint8_t> bytes(size + 1);
  z_stream inflater{};
  inflateInit(&inflater);
  inflater.next_in = const_cast<uint8_t*>(stream.data());
  inflater.avail_in = static_cast<uInt>(stream.size());
  inflater.next_out = bytes.data();
  inflater.avail_out = static_cast<uInt>(bytes.size());
  const int result = inflate(&inflater, Z_FINISH);
  why = result == Z_STREAM_END ? "" : inflater.msg != nullptr ? inflater.msg : "did not end";
  bytes.resize(inflater.total_out);
  inflateEnd(&inflater);
  return bytes;
}

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(random());
  }
  return bytes;
}

// Dots of a few colours, most of them past 143, whose fixed codes are nine bits, on black.
std::vector<uint8_t> Dots(size_t size, int dots, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size, 0);
  for (int d = 0; d < dots; ++d) {
    bytes[random() % size] = static_cast<uint8_t>(200 + random() % 50);
  }
  return bytes;
}

TEST(RunDeflater, EveryStreamInflatesToItsBytes) {
  std::vector<uint8_t> everyValue;
  for (int i = 0; i < 256 * 4; ++i) {
    everyValue.push_back(static_cast<uint8_t>(i % 256));
    if (i % 3 == 0) {
      everyValue.insert(everyValue.end(), static_cast<size_t>(i % 300), static_cast<uint8_t>(i));
    }
  }
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"one byte", {7}},
      {"two bytes past 143", {200, 250}},
      {"a run just long enough", {9, 9, 9, 9}},
      {"a run one short", {9, 9, 9}},
      {"black, a frame of it", std::vector<uint8_t>(64'200, 0)},
      {"one colour, not black", std::vector<uint8_t>(1000, 77)},
      {"a few dots", Dots(64'200, 3, 1)},
      {"a frame's dots", Dots(57'000, 80, 2)},
      {"dots crowded", Dots(4000, 1500, 3)},
      {"every value, runs of every length", everyValue},
      {"noise, short", Noise(100, 4)},
      {"noise, a stored block's most", Noise(65'535, 5)},
      {"noise, past one stored block", Noise(150'000, 6)},
  };
  RunDeflater deflater;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> stream = {0xAA};  // appended to, never replaced
    deflater.Squeeze(c.bytes.data(), c.bytes.size(), stream);
    ASSERT_EQ(stream[0], 0xAA);
    stream.erase(stream.begin());
    std::string why;
    EXPECT_EQ(Inflate(stream, c.bytes.size(), why), c.bytes);
    EXPECT_EQ(why, "");
    // Nothing is ever much larger than stored, the zlib stream's own bytes and a block
    // header for every 64 KiB.
    EXPECT_LE(stream.size(), c.bytes.size() + 6 + 5 * (c.bytes.size() / 65'535 + 1));
  }
}

TEST(RunDeflater, SqueezesAFrameOfDotsSmallerThanZlibsRunSearch) {
  const std::vector<uint8_t> bytes = Dots(57'000, 80, 7);
  std::vector<uint8_t> ours;
  RunDeflater().Squeeze(bytes.data(), bytes.size(), ours);
  z_stream deflater{};
  deflateInit2(&deflater, 9, Z_DEFLATED, MAX_WBITS, 9, Z_RLE);
  std::vector<uint8_t> theirs(deflateBound(&deflater, bytes.size()));
  deflater.next_in = const_cast<uint8_t*>(bytes.data());
  deflater.avail_in = static_cast<uInt>(bytes.size());
  deflater.next_out = theirs.data();
  deflater.avail_out = static_cast<uInt>(theirs.size());
  ASSERT_EQ(deflate(&deflater, Z_FINISH), Z_STREAM_END);
  EXPECT_LT(ours.size(), deflater.total_out);
  deflateEnd(&deflater);
}

TEST(FindCodeLengths, GivesACompleteCodeWithinTheLimit) {
  // Counts that grow as Fibonacci's numbers make a Huffman code as deep as it can be.
  std::vector<uint32_t> fibonacci = {1, 1};
  while (fibonacci.size() < 30) {
    fibonacci.push_back(fibonacci[fibonacci.size() - 1] + fibonacci[fibonacci.size() - 2]);
  }
  const struct {
    const char* what;
    std::vector<uint32_t> counts;
    int limit;
  } cases[] = {
      {"fibonacci, limited to 15", fibonacci, 15},
      {"fibonacci, limited to 7", std::vector<uint32_t>(fibonacci.begin(), fibonacci.begin() + 19),
       7},
      {"even", std::vector<uint32_t>(286, 5), 15},
      {"with gaps", {0, 4, 0, 0, 9, 1, 0, 1}, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> lengths(c.counts.size());
    FindCodeLengths(c.counts.data(), static_cast<int>(c.counts.size()), c.limit, lengths.data());
    double kraft = 0;
    for (size_t s = 0; s < lengths.size(); ++s) {
      EXPECT_LE(lengths[s], c.limit);
      EXPECT_EQ(lengths[s] == 0, c.counts[s] == 0) << "symbol " << s;
      kraft += lengths[s] == 0 ? 0 : 1.0 / static_cast<double>(1u << lengths[s]);
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0);
  }
  uint32_t lone[3] = {0, 8, 0};
  uint8_t lengths[3];
  FindCodeLengths(lone, 3, 15, lengths);
  EXPECT_EQ(lengths[1], 1);
}

}  // namespace
}  // namespace host
