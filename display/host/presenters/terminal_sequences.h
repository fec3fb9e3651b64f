// The control sequences every terminal output is written with: numbers as the terminal reads
// them, and the cursor moves.
#pragma once

#include <string>

namespace host {

// In decimal, as every parameter of a control sequence is given.
void AppendNumber(int value, std::string& out);
// To a cell, counted from 0 (the sequence counts from 1).
void AppendCursorTo(int row, int column, std::string& out);
// That many cells to the right, on the same row.
void AppendCursorForward(int columns, std::string& out);

}  // namespace host
