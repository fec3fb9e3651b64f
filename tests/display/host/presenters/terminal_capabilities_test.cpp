#include "display/host/presenters/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace host {
namespace {

using Variables = std::map<std::string, std::string>;

EnvironmentLookup LookupIn(const Variables& variables) {
  return [&variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
}

// Entries as Debian 12's terminfo database has them.
constexpr TerminfoFacts Xterm{true, 8, false, false};
constexpr TerminfoFacts Xterm256{true, 256, false, false};
constexpr TerminfoFacts XtermDirect{true, 16777216, true, false};
constexpr TerminfoFacts Kitty{true, 256, true, false};
constexpr TerminfoFacts Linux{true, 8, false, false};
constexpr TerminfoFacts Screen{true, 8, false, false};
constexpr TerminfoFacts Vt100{true, -1, false, false};
constexpr TerminfoFacts SixelEntry{true, 256, false, true};
constexpr TerminfoFacts Missing{};

constexpr TerminalCapabilities Cells(ColourDepth depth, Charset charset = Charset::Utf8) {
  return {Graphics::None, depth, charset};
}

TEST(TerminalCapabilitiesTest, DecidedFromTheEnvironmentAlone) {
  const std::string utf8 = "en_GB.UTF-8";
  const struct {
    const char* terminal;
    Variables variables;
    TerminfoFacts terminfo;
    TerminalCapabilities expected;
  } cases[] = {
      {"xterm",
       {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}, {"LANG", utf8}},
       Xterm,
       Cells(ColourDepth::Direct)},
      {"xterm before direct colour",
       {{"TERM", "xterm-256color"}, {"XTERM_VERSION", "XTerm(330)"}, {"LANG", utf8}},
       Xterm256,
       Cells(ColourDepth::Colours256)},
      {"xterm with LC_ALL=C",
       {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}, {"LANG", utf8}, {"LC_ALL", "C"}},
       Xterm,
       Cells(ColourDepth::Direct, Charset::Ascii)},
      {"LC_CTYPE before LANG",
       {{"TERM", "xterm-direct"}, {"LC_CTYPE", "C.utf8"}, {"LANG", "C"}},
       XtermDirect,
       Cells(ColourDepth::Direct)},
      {"no locale at all",
       {{"TERM", "xterm-direct"}},
       XtermDirect,
       Cells(ColourDepth::Direct, Charset::Ascii)},
      {"a Latin-1 locale",
       {{"TERM", "xterm-direct"}, {"LANG", "de_DE.ISO-8859-1"}},
       XtermDirect,
       Cells(ColourDepth::Direct, Charset::Ascii)},
      {"COLORTERM",
       {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"LANG", utf8}},
       Xterm256,
       Cells(ColourDepth::Direct)},
      {"COLORTERM=24bit",
       {{"TERM", "xterm-256color"}, {"COLORTERM", "24bit"}, {"LANG", utf8}},
       Xterm256,
       Cells(ColourDepth::Direct)},
      {"urxvt",
       {{"TERM", "rxvt-unicode-256color"}, {"COLORTERM", "rxvt-xpm"}, {"LANG", utf8}},
       Xterm256,
       Cells(ColourDepth::Colours256)},
      {"GNU screen inside xterm",
       {{"TERM", "screen"},
        {"STY", "1234.pts-0.host"},
        {"XTERM_VERSION", "XTerm(379)"},
        {"COLORTERM", "truecolor"},
        {"LANG", utf8}},
       Screen,
       Cells(ColourDepth::Colours256)},
      {"GNU screen inside kitty",
       {{"TERM", "screen"}, {"STY", "1234.pts-0.host"}, {"KITTY_WINDOW_ID", "1"}, {"LANG", utf8}},
       Screen,
       Cells(ColourDepth::Colours256)},
      {"tmux says 24-bit",
       {{"TERM", "tmux-256color"},
        {"TMUX", "/tmp/tmux-0/default,1,0"},
        {"COLORTERM", "truecolor"},
        {"KITTY_WINDOW_ID", "1"},
        {"LANG", utf8}},
       Xterm256,
       Cells(ColourDepth::Direct)},
      {"tmux inside xterm",
       {{"TERM", "screen-256color"},
        {"TMUX", "/tmp/tmux-0/default,1,0"},
        {"XTERM_VERSION", "XTerm(379)"},
        {"LANG", utf8}},
       Xterm256,
       Cells(ColourDepth::Colours256)},
      {"tmux with TERM=screen",
       {{"TERM", "screen"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"LANG", utf8}},
       Screen,
       Cells(ColourDepth::Colours256)},
      {"the Linux console",
       {{"TERM", "linux"}, {"LANG", utf8}},
       Linux,
       Cells(ColourDepth::Colours16)},
      {"TERM=linux in xterm",
       {{"TERM", "linux"},
        {"XTERM_VERSION", "XTerm(379)"},
        {"COLORTERM", "truecolor"},
        {"LANG", utf8}},
       Linux,
       Cells(ColourDepth::Colours16)},
      {"an 8-colour entry",
       {{"TERM", "xterm"}, {"LANG", utf8}},
       Xterm,
       Cells(ColourDepth::Colours8)},
      {"a 16-colour entry",
       {{"TERM", "xterm-16color"}, {"LANG", utf8}},
       TerminfoFacts{true, 16, false, false},
       Cells(ColourDepth::Colours16)},
      {"no colours in the entry",
       {{"TERM", "vt100"}, {"LANG", utf8}},
       Vt100,
       Cells(ColourDepth::Monochrome)},
      {"an entry the database lacks",
       {{"TERM", "xterm-ghostty"}, {"LANG", utf8}},
       Missing,
       Cells(ColourDepth::Colours8)},
      {"kitty",
       {{"TERM", "xterm-kitty"}, {"KITTY_WINDOW_ID", "1"}, {"LANG", utf8}},
       Kitty,
       {Graphics::Kitty, ColourDepth::Direct, Charset::Utf8}},
      {"kitty with its TERM changed",
       {{"TERM", "xterm-256color"}, {"KITTY_WINDOW_ID", "3"}, {"LANG", utf8}},
       Xterm256,
       {Graphics::Kitty, ColourDepth::Direct, Charset::Utf8}},
      {"mlterm",
       {{"TERM", "xterm"}, {"MLTERM", "3.9.3"}, {"LANG", utf8}},
       Xterm,
       {Graphics::Sixel, ColourDepth::Direct, Charset::Utf8}},
      {"an entry with the sixel flag",
       {{"TERM", "foot"}, {"LANG", utf8}},
       SixelEntry,
       {Graphics::Sixel, ColourDepth::Colours256, Charset::Utf8}},
      {"mlterm under tmux",
       {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/t,1,0"}, {"MLTERM", "3.9.3"}, {"LANG", utf8}},
       Xterm256,
       Cells(ColourDepth::Colours256)},
      {"malformed XTERM_VERSION",
       {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379"}, {"LANG", utf8}},
       Xterm,
       Cells(ColourDepth::Colours8)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectCapabilities(LookupIn(c.variables), c.terminfo, TerminalChoice{}), c.expected)
        << c.terminal << ": found "
        << DescribeCapabilities(
               DetectCapabilities(LookupIn(c.variables), c.terminfo, TerminalChoice{}));
  }
}

TEST(TerminalCapabilitiesTest, WhatIsPickedByHandWinsAndTheRestIsDetected) {
  const Variables kitty{{"TERM", "xterm-kitty"}, {"KITTY_WINDOW_ID", "1"}, {"LANG", "C.UTF-8"}};
  const Variables screen{{"TERM", "screen"}, {"STY", "1.pts-0.h"}, {"LANG", "C"}};
  const struct {
    const char* what;
    const Variables& variables;
    TerminalChoice choice;
    TerminalCapabilities expected;
  } cases[] = {
      {"cells in kitty",
       kitty,
       {Graphics::None, ColourDepth::Colours256, {}},
       Cells(ColourDepth::Colours256)},
      {"ASCII in kitty",
       kitty,
       {{}, {}, Charset::Ascii},
       {Graphics::Kitty, ColourDepth::Direct, Charset::Ascii}},
      {"sixel in kitty",
       kitty,
       {Graphics::Sixel, {}, {}},
       {Graphics::Sixel, ColourDepth::Direct, Charset::Utf8}},
      {"24-bit under screen",
       screen,
       {Graphics::None, ColourDepth::Direct, {}},
       Cells(ColourDepth::Direct, Charset::Ascii)},
      {"UTF-8 under screen", screen, {{}, {}, Charset::Utf8}, Cells(ColourDepth::Colours256)},
      {"kitty under screen",
       screen,
       {Graphics::Kitty, {}, {}},
       {Graphics::Kitty, ColourDepth::Colours256, Charset::Ascii}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectCapabilities(LookupIn(c.variables), Kitty, c.choice), c.expected) << c.what;
  }
}

// Under tmux with allow-passthrough on, a picture goes through to the terminal tmux runs in
// when that one shows pictures; else tmux drops it, and the cells are shown.
TEST(TerminalCapabilitiesTest, UnderTmuxAPictureGoesThroughWhenTmuxPassesItOn) {
  const Variables tmux{
      {"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"LANG", "C.UTF-8"}};
  const Variables plain{{"TERM", "xterm"}, {"LANG", "C.UTF-8"}};
  const TerminalCapabilities cells = Cells(ColourDepth::Colours256);
  const TerminalCapabilities kittyThrough{Graphics::Kitty, ColourDepth::Colours256, Charset::Utf8,
                                          true};
  const TerminalCapabilities sixelThrough{Graphics::Sixel, ColourDepth::Colours256, Charset::Utf8,
                                          true};
  const struct {
    const char* what;
    const Variables& variables;
    TmuxFacts facts;
    TerminfoFacts outer;
    TerminalChoice choice;
    TerminalCapabilities expected;
  } cases[] = {
      {"in kitty", tmux, {true, "xterm-kitty"}, Kitty, {}, kittyThrough},
      {"in kitty, passing nothing on", tmux, {false, "xterm-kitty"}, Kitty, {}, cells},
      {"in a terminal whose entry has sixel", tmux, {true, "foot"}, SixelEntry, {}, sixelThrough},
      {"in mlterm", tmux, {true, "mlterm"}, Xterm, {}, sixelThrough},
      {"in xterm, which may not show sixel", tmux, {true, "xterm"}, Xterm, {}, cells},
      {"in xterm, sixel picked by hand",
       tmux,
       {true, "xterm"},
       Xterm,
       {Graphics::Sixel, {}, {}},
       sixelThrough},
      {"sixel picked by hand, passing nothing on",
       tmux,
       {false, "xterm"},
       Xterm,
       {Graphics::Sixel, {}, {}},
       {Graphics::Sixel, ColourDepth::Colours256, Charset::Utf8, false}},
      {"cells picked by hand", tmux, {true, "xterm-kitty"}, Kitty, {Graphics::None, {}, {}}, cells},
      {"not under tmux", plain, {true, "xterm-kitty"}, Kitty, {}, Cells(ColourDepth::Colours8)},
  };
  for (const auto& c : cases) {
    const TerminfoFacts own = &c.variables == &tmux ? Xterm256 : Xterm;
    EXPECT_EQ(DetectCapabilities(LookupIn(c.variables), own, c.choice, c.facts, c.outer),
              c.expected)
        << c.what << ": found "
        << DescribeCapabilities(
               DetectCapabilities(LookupIn(c.variables), own, c.choice, c.facts, c.outer));
  }
}

TEST(ReadTmuxAnswer, TakesThePassthroughAndTheOuterTerminal) {
  const struct {
    const char* answer;
    TmuxFacts facts;
  } cases[] = {
      {"1|0|0|off|bottom|xterm\n", {true, "xterm", 0, 0}},
      {"0|0|0|on|bottom|xterm-kitty\n", {false, "xterm-kitty", 0, 0}},
      {"on|12|40|on|bottom|xterm-kitty", {true, "xterm-kitty", 12, 40}},
      // A status line on top moves every pane down, by as many rows as it has.
      {"1|12|40|on|top|xterm", {true, "xterm", 13, 40}},
      {"1|0|0|3|top|xterm", {true, "xterm", 3, 0}},
      {"all|5|0|off|top|foot\r\n", {true, "foot", 5, 0}},
      {"1|0|0|on|bottom|odd|name", {true, "odd|name", 0, 0}},
      {"1|x|0|on|bottom|xterm", {}},
      {"1|0|0|on|bottom", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadTmuxAnswer(c.answer), c.facts) << '"' << c.answer << '"';
  }
}

TEST(AskTmux, AsksNothingOutsideTmux) {
  const Variables plain{{"TERM", "xterm"}};
  EXPECT_EQ(AskTmux(LookupIn(plain)), TmuxFacts{});
}

// The real database, as installed: these entries ship with ncurses.
TEST(TerminalCapabilitiesTest, ReadsTheTerminfoDatabase) {
  const struct {
    const char* term;
    TerminfoFacts facts;
  } cases[] = {
      {"xterm-256color", Xterm256},
      {"xterm-direct", XtermDirect},
      {"linux", Linux},
      {"vt100", Vt100},
      {"no-such-terminal-here", Missing},
      {"", Missing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadTerminfo(c.term), c.facts) << c.term;
  }
}

}  // namespace
}  // namespace host
