// A short text for a terminal too small for the picture, laid out so that every word is seen.
#pragma once

#include <string>
#include <vector>

namespace host {

// The text broken into lines of at most width characters, at spaces where it can and inside
// a word only when the word alone is wider than that.
std::vector<std::string> WrapText(const std::string& text, int width);

// The sequences that write the wrapped text from the top left, one cursor move a line, so
// nothing depends on how the terminal wraps or scrolls; lines past the last row are left out.
std::string PlaceNote(const std::string& text, int columns, int rows);

}  // namespace host
