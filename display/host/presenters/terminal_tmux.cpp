#include "display/host/presenters/terminal_tmux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace host {
namespace {

constexpr int AnswerMillis = 1000;
constexpr char Escape = '\x1b';

// What the command writes on its standard output, its input and errors kept off the terminal;
// empty when it cannot be run or takes too long.
std::string RunQuietly(const char* const* arguments) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return "";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const bool started = posix_spawnp(&child, arguments[0], &actions, nullptr,
                                    const_cast<char* const*>(arguments), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  std::string answer;
  bool whole = false;
  if (started) {
    pollfd waiting{ends[0], POLLIN, 0};
    for (;;) {
      const int ready = poll(&waiting, 1, AnswerMillis);
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      if (ready <= 0) {
        break;
      }
      char buffer[256];
      const ssize_t got = read(ends[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        whole = got == 0;
        break;
      }
      answer.append(buffer, static_cast<size_t>(got));
    }
    if (!whole) {
      kill(child, SIGKILL);
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  close(ends[0]);
  return whole ? answer : "";
}

}  // namespace

// The terminal's name last, as the one field that might hold anything.
const char* const TmuxQuestion =
    "#{allow-passthrough}|#{pane_top}|#{pane_left}|#{status}|#{status-position}|"
    "#{client_termname}";

namespace {

// A count of cells; -1 when it is none.
int CellsIn(std::string_view text) {
  if (text.empty() || text.size() > 5) {
    return -1;
  }
  int cells = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return -1;
    }
    cells = cells * 10 + (c - '0');
  }
  return cells;
}

}  // namespace

TmuxFacts ReadTmuxAnswer(std::string_view answer) {
  std::string_view fields[6];
  for (int i = 0; i < 5; ++i) {
    const size_t bar = answer.find('|');
    if (bar == std::string_view::npos) {
      return {};
    }
    fields[i] = answer.substr(0, bar);
    answer.remove_prefix(bar + 1);
  }
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) {
    answer.remove_suffix(1);
  }
  fields[5] = answer;
  const int top = CellsIn(fields[1]);
  const int left = CellsIn(fields[2]);
  // The status line takes one row, or as many as it is given, above the panes when on top.
  const int statusRows = fields[3] == "on" ? 1 : std::max(0, CellsIn(fields[3]));
  if (top < 0 || left < 0) {
    return {};
  }
  TmuxFacts facts;
  // "on" or 1, and from tmux 3.4 "all" for panes not shown too.
  facts.passthrough = fields[0] == "1" || fields[0] == "on" || fields[0] == "all";
  facts.outerTerm = fields[5];
  facts.paneTop = top + (fields[4] == "top" ? statusRows : 0);
  facts.paneLeft = left;
  return facts;
}

TmuxFacts AskTmux(const EnvironmentLookup& lookup) {
  const char* tmux = lookup("TMUX");
  if (tmux == nullptr || *tmux == '\0') {
    return {};
  }
  const char* pane = lookup("TMUX_PANE");
  if (pane != nullptr && *pane != '\0') {
    const char* const arguments[] = {"tmux", "display-message", "-p",   "-t",
                                     pane,   TmuxQuestion,      nullptr};
    return ReadTmuxAnswer(RunQuietly(arguments));
  }
  const char* const arguments[] = {"tmux", "display-message", "-p", TmuxQuestion, nullptr};
  return ReadTmuxAnswer(RunQuietly(arguments));
}

void AppendPassthrough(std::string_view sequence, std::string& out) {
  out += "\x1bPtmux;";
  for (const char c : sequence) {
    if (c == Escape) {
      out += Escape;
    }
    out += c;
  }
  out += "\x1b\\";
}

}  // namespace host
