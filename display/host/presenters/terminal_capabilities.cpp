#include "display/host/presenters/terminal_capabilities.h"

#include <cstdlib>
#include <string_view>

// Last: it defines macros with everyday names.
#include <curses.h>
#include <term.h>

namespace host {
namespace {

// xterm has drawn 38;2 colours exactly, rather than rounded to its 256, since patch 331.
constexpr int FirstDirectXterm = 331;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool NamesUtf8(std::string_view locale) {
  std::string lower(locale);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The patch number in "XTerm(379)"; 0 when it is not that.
int XtermPatch(std::string_view version) {
  if (!StartsWith(version, "XTerm(")) {
    return 0;
  }
  int patch = 0;
  for (char c : version.substr(6)) {
    if (c < '0' || c > '9') {
      return c == ')' ? patch : 0;
    }
    patch = std::min(patch * 10 + (c - '0'), 1'000'000);
  }
  return 0;
}

}  // namespace

TerminfoFacts ReadTerminfo(const char* term) {
  TerminfoFacts facts;
  if (term == nullptr || *term == '\0') {
    return facts;
  }
  int error = 0;
  // With a place for the error, setupterm reports a missing entry there instead of printing.
  if (setupterm(term, -1, &error) != OK) {
    return facts;
  }
  facts.found = true;
  const int colours = tigetnum("colors");
  facts.colours = colours >= 0 ? colours : -1;
  facts.direct = tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
  facts.sixel = tigetflag("Sxl") > 0;
  del_curterm(cur_term);
  return facts;
}

TerminalCapabilities DetectCapabilities(const EnvironmentLookup& lookup,
                                        const TerminfoFacts& terminfo, const TerminalChoice& choice,
                                        const TmuxFacts& tmux, const TerminfoFacts& outerTerminfo) {
  const auto variable = [&](const char* name) -> std::string_view {
    const char* value = lookup(name);
    return value != nullptr ? value : "";
  };
  const std::string_view term = variable("TERM");
  const bool underTmux = !variable("TMUX").empty() || StartsWith(term, "tmux");
  const bool underScreen = !variable("STY").empty() || (StartsWith(term, "screen") && !underTmux);
  // A multiplexer's panes inherit the variables of the terminal it first ran in, which need not
  // be the one it shows them in now.
  const bool multiplexed = underTmux || underScreen;
  const bool kitty =
      !multiplexed && (term == "xterm-kitty" || !variable("KITTY_WINDOW_ID").empty());
  const bool mlterm = !multiplexed && (StartsWith(term, "mlterm") || !variable("MLTERM").empty());

  // tmux keeps its panes as cells, and drops an image; with allow-passthrough on, it passes
  // one on to the terminal it runs in, which may show it.
  const bool passed = underTmux && tmux.passthrough;
  const std::string_view outer = tmux.outerTerm;

  TerminalCapabilities found;
  if (choice.graphics) {
    found.graphics = *choice.graphics;
  } else if (kitty || (passed && outer == "xterm-kitty")) {
    found.graphics = Graphics::Kitty;
  } else if (mlterm || (terminfo.sixel && !multiplexed) ||
             (passed && (StartsWith(outer, "mlterm") || outerTerminfo.sixel))) {
    // Under a multiplexer that passes nothing on, an image would be dropped.
    found.graphics = Graphics::Sixel;
  }
  found.throughTmux = passed && found.graphics != Graphics::None;

  const std::string_view colourTerm = variable("COLORTERM");
  if (choice.depth) {
    found.depth = *choice.depth;
  } else if (underScreen) {
    // GNU screen 4 turns 24-bit colours into garbage but passes the 256 on.
    found.depth = ColourDepth::Colours256;
  } else if (term == "linux" || StartsWith(term, "linux-")) {
    found.depth = ColourDepth::Colours16;
  } else if (colourTerm == "truecolor" || colourTerm == "24bit" || terminfo.direct || kitty ||
             mlterm ||
             (!multiplexed && XtermPatch(variable("XTERM_VERSION")) >= FirstDirectXterm)) {
    found.depth = ColourDepth::Direct;
  } else if (terminfo.colours >= 256 || underTmux) {
    // tmux takes 256 colours whatever its TERM says, and passes on what the outer one can.
    found.depth = ColourDepth::Colours256;
  } else if (terminfo.colours >= 16) {
    found.depth = ColourDepth::Colours16;
  } else if (terminfo.colours >= 8 || !terminfo.found) {
    // A terminal missing from the database is most likely one of the many with ANSI colours.
    found.depth = ColourDepth::Colours8;
  } else {
    found.depth = ColourDepth::Monochrome;
  }

  if (choice.charset) {
    found.charset = *choice.charset;
  } else {
    std::string_view locale = variable("LC_ALL");
    if (locale.empty()) {
      locale = variable("LC_CTYPE");
    }
    if (locale.empty()) {
      locale = variable("LANG");
    }
    found.charset = NamesUtf8(locale) ? Charset::Utf8 : Charset::Ascii;
  }
  return found;
}

std::string DescribeCapabilities(const TerminalCapabilities& capabilities) {
  const char* const through = capabilities.throughTmux ? " through tmux" : "";
  switch (capabilities.graphics) {
    case Graphics::Kitty:
      return std::string("kitty graphics") + through;
    case Graphics::Sixel:
      return std::string("sixel graphics") + through;
    case Graphics::None:
      break;
  }
  std::string text;
  switch (capabilities.depth) {
    case ColourDepth::Direct:
      text = "24-bit colour";
      break;
    case ColourDepth::Colours256:
      text = "256 colours";
      break;
    case ColourDepth::Colours16:
      text = "16 colours";
      break;
    case ColourDepth::Colours8:
      text = "8 colours";
      break;
    case ColourDepth::Monochrome:
      text = "monochrome";
      break;
  }
  return text + (capabilities.charset == Charset::Utf8 ? ", UTF-8" : ", ASCII");
}

}  // namespace host
