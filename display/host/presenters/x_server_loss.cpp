#include "display/host/presenters/x_server_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <string>

#include "display/host/program_exit.h"
#include "display/standin/quoted_value.h"

namespace host {
namespace {

bool lost = false;
std::string lostLine;

int EndOnLostConnection(Display* display) {
  if (lost) {
    // Giving the display back called Xlib again: the line, and out, as FailProgram would.
    SayOnStandardError(lostLine);
    _exit(1);
  }
  lost = true;
  lostLine = "lost the connection to display " + standin::QuoteValue(DisplayString(display));
  FailProgram(lostLine);
}

}  // namespace

void EndWhenXServerGoes() {
  XSetIOErrorHandler(EndOnLostConnection);
}

bool XServerLost() {
  return lost;
}

}  // namespace host
