#include "display/standin/quoted_value.h"

#include <gtest/gtest.h>

#include <string>

namespace standin {
namespace {

TEST(QuotedValueTest, EscapesWhatATerminalWouldActOn) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"vga", R"("vga")"},
      {"two\nlines", R"("two\nlines")"},
      {"tab\there", R"("tab\there")"},
      {"cr\r", R"("cr\r")"},
      {"\x1b[2J", R"("\x1b[2J")"},
      {std::string("nul\0in", 6), R"("nul\x00in")"},
      {"\x7f", R"("\x7f")"},
      {"\x9b"
       "31m",
       R"("\x9b31m")"},
      {"\xc3\xa9t\xc3\xa9", R"("\xc3\xa9t\xc3\xa9")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\DOS)", R"("C:\\DOS")"},
      {"~ and space !", R"("~ and space !")"},
  };
  for (const auto& [value, quoted] : cases) {
    EXPECT_EQ(QuoteValue(value), quoted);
  }
}

TEST(QuotedValueTest, ALongValueIsCutAndCounted) {
  const std::string most(QuotedCharacters, 'x');
  const struct {
    std::string value;
    std::string quoted;
  } cases[] = {
      {most, '"' + most + '"'},
      {most + "y", '"' + most + "...\" (" + std::to_string(QuotedCharacters + 1) + " bytes)"},
      {std::string(100'000, 'x'), '"' + most + "...\" (100000 bytes)"},
      // Escapes count as what they show, and one is never split.
      {std::string(100'000, '\n'), '"' +
                                       [] {
                                         std::string shown;
                                         for (size_t i = 0; i < QuotedCharacters / 2; ++i) {
                                           shown += "\\n";
                                         }
                                         return shown;
                                       }() +
                                       "...\" (100000 bytes)"},
      {std::string(QuotedCharacters - 2, 'x') + "\x1b",
       '"' + std::string(QuotedCharacters - 2, 'x') + "...\" (" +
           std::to_string(QuotedCharacters - 1) + " bytes)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteValue(c.value), c.quoted);
  }
}

TEST(QuotedValueTest, APathIsShownWholeHoweverOddItsBytes) {
  // The longest path, every byte of it one that needs the longest escape.
  const std::string path(PATH_MAX, '\x1b');
  std::string shown;
  for (size_t i = 0; i < path.size(); ++i) {
    shown += "\\x1b";
  }
  EXPECT_EQ(QuoteValue(path, QuotedPathCharacters), '"' + shown + '"');
  EXPECT_EQ(QuoteValue("/tmp/odd\n\x1b[31mname/shot.png", QuotedPathCharacters),
            R"("/tmp/odd\n\x1b[31mname/shot.png")");
}

}  // namespace
}  // namespace standin
