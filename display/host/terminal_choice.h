// The ways a terminal can show the frame, and DOTCLOUD_TERMINAL, which picks one by hand.
#pragma once

#include <optional>
#include <string>

namespace host {

// A picture in exact pixels through a graphics protocol, or none: character cells.
enum class Graphics { None, Kitty, Sixel };
// The colours a cell can be given, most first.
enum class ColourDepth { Direct, Colours256, Colours16, Colours8, Monochrome };
enum class Charset { Utf8, Ascii };

struct TerminalCapabilities {
  Graphics graphics = Graphics::None;
  ColourDepth depth = ColourDepth::Direct;
  Charset charset = Charset::Utf8;
  // The pictures go to the terminal tmux runs in, through tmux's passthrough.
  bool throughTmux = false;
  bool operator==(const TerminalCapabilities&) const = default;
};

// What was picked by hand; whatever is left empty is decided from the environment. A cell mode
// picked by hand means no graphics.
struct TerminalChoice {
  std::optional<Graphics> graphics;
  std::optional<ColourDepth> depth;
  std::optional<Charset> charset;
  bool operator==(const TerminalChoice&) const = default;
};

// A comma-separated list: at most one picture (kitty, sixel, 24bit, 256, 16, 8, mono) and at
// most one character set (utf8, ascii). None on anything else.
std::optional<TerminalChoice> ParseTerminalChoice(const std::string& text);

// The words ParseTerminalChoice takes, for the line that rejects a malformed value.
extern const char* const TerminalChoiceWords;

}  // namespace host
