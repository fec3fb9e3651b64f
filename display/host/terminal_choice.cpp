#include "display/host/terminal_choice.h"

#include <string_view>

namespace host {

const char* const TerminalChoiceWords =
    "kitty, sixel, 24bit, 256, 16, 8 or mono, and/or utf8 or ascii, separated by a comma";

namespace {

struct PictureWord {
  std::string_view word;
  Graphics graphics;
  std::optional<ColourDepth> depth;
};

constexpr PictureWord PictureWords[] = {
    {"kitty", Graphics::Kitty, std::nullopt},
    {"sixel", Graphics::Sixel, std::nullopt},
    {"24bit", Graphics::None, ColourDepth::Direct},
    {"256", Graphics::None, ColourDepth::Colours256},
    {"16", Graphics::None, ColourDepth::Colours16},
    {"8", Graphics::None, ColourDepth::Colours8},
    {"mono", Graphics::None, ColourDepth::Monochrome},
};

// Takes one word into the choice; false when it is unknown or says again what is said.
bool TakeWord(std::string_view word, TerminalChoice& choice) {
  for (const PictureWord& picture : PictureWords) {
    if (word == picture.word) {
      if (choice.graphics) {
        return false;
      }
      choice.graphics = picture.graphics;
      choice.depth = picture.depth;
      return true;
    }
  }
  const std::optional<Charset> charset = word == "utf8"    ? std::optional(Charset::Utf8)
                                         : word == "ascii" ? std::optional(Charset::Ascii)
                                                           : std::nullopt;
  if (!charset || choice.charset) {
    return false;
  }
  choice.charset = charset;
  return true;
}

}  // namespace

std::optional<TerminalChoice> ParseTerminalChoice(const std::string& text) {
  TerminalChoice choice;
  std::string_view rest = text;
  while (true) {
    const size_t comma = rest.find(',');
    if (!TakeWord(rest.substr(0, comma), choice)) {
      return std::nullopt;
    }
    if (comma == std::string_view::npos) {
      return choice;
    }
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace host
