// What tmux says of the pane the program runs in: whether it lets a program's own sequences
// through to the terminal it runs in (allow-passthrough), and which terminal that is. Asked of
// the tmux server through its socket, as the tmux command does, never of the terminal, whose
// reply would arrive among the keys.
#pragma once

#include <string>
#include <string_view>

#include "display/host/environment_lookup.h"

namespace host {

struct TmuxFacts {
  bool passthrough = false;
  std::string outerTerm;  // the TERM of the terminal that shows the pane
  // The pane's top left cell in that terminal, counted from 0: what is passed through is drawn
  // where that terminal's cursor is, which tmux moves only when it next draws a cell.
  int paneTop = 0;
  int paneLeft = 0;
  bool operator==(const TmuxFacts&) const = default;
};

// Nothing when TMUX is unset, or tmux does not answer within a second.
TmuxFacts AskTmux(const EnvironmentLookup& lookup);

// Reads tmux's answer to TmuxQuestion.
extern const char* const TmuxQuestion;
TmuxFacts ReadTmuxAnswer(std::string_view answer);

// Appends the sequence as tmux passes it through: ESC P tmux; the sequence with each ESC
// doubled, ESC \.
void AppendPassthrough(std::string_view sequence, std::string& out);

}  // namespace host
