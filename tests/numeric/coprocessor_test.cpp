// The start-up check's reading of the environment and the control word it leaves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "numeric/coprocessor.h"

namespace {

// An environment block in the DOS layout from a list of strings.
std::string Block(std::initializer_list<std::string> strings) {
  std::string block;
  for (const std::string& s : strings) {
    block += s;
    block += '\0';
  }
  block += '\0';
  return block;
}

TEST(ScanFor87Test, FirstStringBeginningWith87EqualsDecidesByItsFirstCharacter) {
  const struct {
    std::string block;
    Variable87 expected;
  } cases[] = {
      {Block({}), Variable87::Missing},
      {Block({"PATH=Z:\\", "COMSPEC=Z:\\COMMAND.COM"}), Variable87::Missing},
      {Block({"87=Y"}), Variable87::SaysPresent},
      {Block({"87=y"}), Variable87::SaysPresent},
      {Block({"87=Yes please"}), Variable87::SaysPresent},
      {Block({"87=yikes"}), Variable87::SaysPresent},
      {Block({"87=N"}), Variable87::SaysAbsent},
      {Block({"87="}), Variable87::SaysAbsent},
      {Block({"87= Y"}), Variable87::SaysAbsent},
      {Block({"87=1"}), Variable87::SaysAbsent},
      {Block({"PATH=C:\\", "87=N", "87=Y"}), Variable87::SaysAbsent},
      {Block({"87=y", "87=N"}), Variable87::SaysPresent},
      {Block({"X87=Y"}), Variable87::Missing},
      {Block({"870=Y"}), Variable87::Missing},
      {Block({"87"}), Variable87::Missing},
      {Block({"8=7Y"}), Variable87::Missing},
      {Block({"NAME=87=Y"}), Variable87::Missing},
      {Block({"X87=N", "87=Y"}), Variable87::SaysPresent},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScanFor87(c.block.c_str()), c.expected);
  }
}

// The walk looks at bytes 0 to 7FFEh only: a value whose first character lies past them is not
// seen, and neither is anything after.
TEST(ScanFor87Test, GivesUpAfter7FFFhBytes) {
  const auto paddedTo = [](size_t valueAt, const char* variable) {
    // "P=" + padding + NUL, then the variable, whose value starts 3 bytes in.
    const size_t padding = valueAt - 3 - 1 - 2;
    return Block({"P=" + std::string(padding, 'x'), variable});
  };
  EXPECT_EQ(ScanFor87(paddedTo(0x7FFE, "87=Y").c_str()), Variable87::SaysPresent);
  EXPECT_EQ(ScanFor87(paddedTo(0x7FFE, "87=N").c_str()), Variable87::SaysAbsent);
  EXPECT_EQ(ScanFor87(paddedTo(0x7FFF, "87=Y").c_str()), Variable87::Missing);
  EXPECT_EQ(ScanFor87(paddedTo(0x9000, "87=N").c_str()), Variable87::Missing);
  // A block with no end in sight is not read past the limit either.
  const std::string endless(0x10000, 'x');
  EXPECT_EQ(ScanFor87(endless.c_str()), Variable87::Missing);
}

// A host's entries, each its own string, as the C library keeps them.
Variable87 ScanEntries(const std::vector<std::string>& strings) {
  std::vector<const char*> entries;
  for (const std::string& s : strings) {
    entries.push_back(s.c_str());
  }
  entries.push_back(nullptr);
  return ScanEntriesFor87(entries.data());
}

TEST(ScanEntriesFor87Test, EachEntryIsReadOnItsOwnAndTheWholeListIsScanned) {
  const std::string big(40 * 1024, 'x');
  const struct {
    std::vector<std::string> entries;
    Variable87 expected;
  } cases[] = {
      {{}, Variable87::Missing},
      {{"PATH=/usr/bin", "HOME=/root"}, Variable87::Missing},
      {{"87=Y"}, Variable87::SaysPresent},
      {{"87=yikes"}, Variable87::SaysPresent},
      {{"87=N"}, Variable87::SaysAbsent},
      {{"87="}, Variable87::SaysAbsent},
      {{"87= Y"}, Variable87::SaysAbsent},
      {{"87=y", "87=N"}, Variable87::SaysPresent},
      {{"X87=N", "870=N", "8=7", "NAME=87=N"}, Variable87::Missing},
      // An empty entry is no variable and does not end the list, as it would end a DOS block.
      {{"", "87=N"}, Variable87::SaysAbsent},
      {{"PATH=/bin", "", "", "87=y"}, Variable87::SaysPresent},
      // An entry without '=' is no variable, even one that is just the name.
      {{"87", "87=N"}, Variable87::SaysAbsent},
      {{"87Y", "junk", "87=y"}, Variable87::SaysPresent},
      {{"8", "87"}, Variable87::Missing},
      // No size limit: past 32 KiB of other variables the entry still counts.
      {{"BIG=" + big, "87=N"}, Variable87::SaysAbsent},
      {{"A=" + big, "B=" + big, "87=y"}, Variable87::SaysPresent},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScanEntries(c.entries), c.expected)
        << ::testing::PrintToString(c.entries).substr(0, 80);
  }
  EXPECT_EQ(ScanEntriesFor87(nullptr), Variable87::Missing);
}

// The DOS block keeps its own rules: an empty string ends it, and so do 7FFFh bytes.
TEST(ScanFor87Test, AnEmptyStringEndsTheBlock) {
  std::string block = Block({"PATH=C:\\"});
  block += "87=N";
  block += '\0';
  block += '\0';
  EXPECT_EQ(ScanFor87(block.c_str()), Variable87::Missing);
}

// Bit 6 of the control word is reserved on the 80387 and later and always reads back as 1.
uint16_t ControlWord() {
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return static_cast<uint16_t>(word & ~0x0040);
}

TEST(PrepareCoprocessorTest, PresentCoprocessorGetsTheRoundToNearestExtendedWord) {
  const uint16_t before = ControlWord();
  unsetenv("87");
  EXPECT_TRUE(PrepareCoprocessor());
  // 1332h: round to nearest even, 64-bit significand, affine infinity; precision, underflow
  // and denormal faults masked; invalid operation, zero divide and overflow unmasked.
  EXPECT_EQ(ControlWord(), 0x1332);
  setenv("87", "y", 1);
  EXPECT_TRUE(PrepareCoprocessor());
  EXPECT_EQ(ControlWord(), 0x1332);
  unsetenv("87");
  __asm__ volatile("fldcw %0" : : "m"(before));
}

// A variable that says absent is the verdict, whatever the processor holds, and the control word
// is left as it was.
TEST(PrepareCoprocessorTest, VariableSayingAbsentReportsMissingAndLeavesTheControlWord) {
  const uint16_t before = ControlWord();
  for (const char* value : {"N", "", " Y"}) {
    setenv("87", value, 1);
    EXPECT_FALSE(PrepareCoprocessor()) << "87=" << value;
    EXPECT_EQ(ControlWord(), before) << "87=" << value;
  }
  unsetenv("87");
}

// The word the check picks from the processor test and the status word after comparing +inf
// with -inf (C3 bit 14, C2 bit 10, C0 bit 8; the other bits are whatever the coprocessor left).
TEST(ControlWordForTest, OlderProcessorsAndProjectiveInfinitiesGet1330h) {
  struct Case {
    const char* what;
    bool olderThan286;
    uint16_t status;
    uint16_t word;
  };
  const Case cases[] = {
      {"80186, compare not made", true, 0x0000, 0x1330},
      {"80186 with an 8087: equal", true, 0x4000, 0x1330},
      {"80286 with an 80287: equal", false, 0x4000, 0x1330},
      {"equal, with other status bits", false, 0x7A81, 0x1330},
      {"80387: +inf above -inf", false, 0x0000, 0x1332},
      {"above, with other status bits", false, 0x3A81, 0x1332},
      {"less", false, 0x0100, 0x1332},
      {"unordered", false, 0x4500, 0x1332},
      {"C3 with C2 alone", false, 0x4400, 0x1332},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ControlWordFor(c.olderThan286, InfinitiesCompareEqual(c.status)), c.word) << c.what;
  }
}

}  // namespace
