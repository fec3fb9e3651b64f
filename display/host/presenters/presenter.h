// How Linux shows the stand-in PC: one presenter, chosen at run time from the table
// (presenter_table.h), is the Linux front end of port.h. It does what port.h asks of a front end
// and decides what is its own to decide: the pace, and how an ending signal ends the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/host/settings.h"
#include "display/standin/machine.h"

namespace host {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // The functions of port.h of the same names, as port.h describes them; the Linux front end
  // calls these of the presenter it opened, and does the rest of port.h itself.
  virtual void ChangeShownMode(const standin::Machine& machine) = 0;
  virtual void ShowFrame(const standin::Machine& machine, int64_t dueNanos) = 0;
  virtual bool InputWhileWaiting() const { return true; }
  virtual bool WaitEndsOnInput() const { return false; }
  virtual void WaitUntil(int64_t nanos) = 0;
  virtual void PollInput(standin::Machine& machine) = 0;
  virtual void DiscardInput() {}

  // Whether the stand-in keeps the VGA's pace; unpaced, a wait is never asked for a moment
  // still to come.
  virtual bool Paced() const { return true; }
  // Whether an ending signal (SIGINT aside, which is a Ctrl-Break) ends the program by that
  // signal itself, once all is given back, rather than with the shell's exit code 128 + signal.
  virtual bool EndsBySignal(int) const { return false; }
  // Gives back whatever was taken over (window, terminal state). Safe to call more than once,
  // and from a signal's ending.
  virtual void Shut() = 0;
  // What the statistics line says after the pacing; empty when nothing more is kept.
  virtual std::string Statistics() const { return {}; }
};

// One row of the presenter table (presenter_table.h): everything the program knows of a
// presenter besides its own file.
struct PresenterRow {
  // The DOTCLOUD_DISPLAY value that asks for it.
  const char* name;
  // Whether DOTCLOUD_DISPLAY may ask for it; the screensaver's is chosen by its command line.
  bool named;
  // Whether the choice left to the program tries it, in the table's order; null for never.
  bool (*suits)(const HostSettings& settings);
  // Where it shows, as the line that says nothing could be opened names it: "the terminal".
  const char* shownOn;
  // Opens it; when it cannot, null, with why not in one clause.
  std::unique_ptr<Presenter> (*make)(const HostSettings& settings, std::string& whyNot);
  // The line for a presenter asked for by name that cannot open: why not, between these.
  const char* refusedBefore;
  const char* refusedAfter;
};

// A presenter DOTCLOUD_DISPLAY may name that this build left out, for want of what it uses.
struct LeftOutPresenter {
  const char* name;
  // The Debian packages to install for a build that has it: "libdrm-dev".
  const char* packages;
};

}  // namespace host
