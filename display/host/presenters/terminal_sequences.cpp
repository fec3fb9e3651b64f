#include "display/host/presenters/terminal_sequences.h"

namespace host {

void AppendNumber(int value, std::string& out) {
  out += std::to_string(value);
}

void AppendCursorTo(int row, int column, std::string& out) {
  out += "\x1b[";
  AppendNumber(row + 1, out);
  out += ';';
  AppendNumber(column + 1, out);
  out += 'H';
}

void AppendCursorForward(int columns, std::string& out) {
  out += "\x1b[";
  AppendNumber(columns, out);
  out += 'C';
}

}  // namespace host
