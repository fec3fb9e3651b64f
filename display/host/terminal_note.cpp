#include "display/host/terminal_note.h"

#include <algorithm>

namespace host {

std::vector<std::string> WrapText(const std::string& text, int width) {
  std::vector<std::string> lines;
  const auto limit = static_cast<size_t>(std::max(width, 1));
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = text.find(' ', at);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string word = text.substr(at, end - at);
    at = end;
    while (!word.empty()) {
      const size_t room = line.empty() ? limit : limit - std::min(limit, line.size() + 1);
      if (word.size() <= room) {
        line += line.empty() ? word : " " + word;
        word.clear();
      } else if (line.empty()) {
        lines.push_back(word.substr(0, limit));
        word.erase(0, limit);
      } else {
        lines.push_back(line);
        line.clear();
      }
    }
  }
  if (!line.empty()) {
    lines.push_back(line);
  }
  return lines;
}

std::string PlaceNote(const std::string& text, int columns, int rows) {
  std::string out;
  const std::vector<std::string> lines = WrapText(text, columns);
  for (int row = 0; row < rows && row < static_cast<int>(lines.size()); ++row) {
    out += "\x1b[" + std::to_string(row + 1) + ";1H" + lines[static_cast<size_t>(row)];
  }
  return out;
}

}  // namespace host
