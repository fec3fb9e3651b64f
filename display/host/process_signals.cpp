#include "display/host/process_signals.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace host {
namespace {

// Every signal whose default action ends the process without a core dump; those that dump
// one are the crashes, which end it at once.
constexpr int EndingSignals[] = {SIGHUP,  SIGTERM,   SIGUSR1, SIGUSR2, SIGALRM,  SIGXCPU,
                                 SIGPROF, SIGVTALRM, SIGPOLL, SIGPWR,  SIGSTKFLT};
// These come from a write of our own, which then fails and says so; they are only noted,
// never taken for a sign that the program is stuck.
constexpr int WriteSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};

volatile std::sig_atomic_t breaks = 0;
volatile std::sig_atomic_t ending = 0;
// Lock-free, so a handler may read it.
std::atomic<void (*)()> emergencyGiveBack{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free);

// Room for the longest path there can be, which a file being written cannot exceed.
constexpr size_t UnfinishedNameBytes = PATH_MAX;
// An animated capture's file, and the one frame or screenshot written while it is open.
constexpr int UnfinishedFiles = 2;
struct UnfinishedFile {
  volatile std::sig_atomic_t noted = 0;
  int folder = AT_FDCWD;
  char name[UnfinishedNameBytes] = {};
};
UnfinishedFile unfinished[UnfinishedFiles];

void OnInterrupt(int) {
  breaks = breaks + 1;
}

void OnEnding(int signal) {
  if (ending == 0) {
    ending = signal;
    return;
  }
  // Asked again and the main loop has not answered: it is stuck, so end from here, with the
  // terminal as the user had it and no file left half written.
  RemoveUnfinishedFiles();
  if (void (*giveBack)() = emergencyGiveBack.load(); giveBack != nullptr) {
    giveBack();
  }
  _exit(128 + ending);
}

// Runs with every signal held off, so that a second crash or an ending signal cannot cut the
// giving back short; they wait until it is done.
void OnCrash(int signal) {
  const int saved = errno;
  RemoveUnfinishedFiles();
  if (void (*giveBack)() = emergencyGiveBack.load(); giveBack != nullptr) {
    giveBack();
  }
  errno = saved;
  // The handler was reset on entry: the signal raised again waits for the return, and then
  // ends the process as it would have without us, core dump included. A fault in the code
  // does the same by happening again.
  raise(signal);
}

void OnFailedWrite(int signal) {
  if (ending == 0) {
    ending = signal;
  }
}

// Leaves the handler off when the parent has the signal ignored.
void Catch(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction previous {};
  sigaction(signal, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action {};
  // One handler at a time, so that two signals at once are one noted and one second.
  sigfillset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void GiveBackAtOnce(void (*giveBack)()) {
  emergencyGiveBack.store(giveBack);
}

void CatchProcessSignals() {
  breaks = 0;
  ending = 0;
  Catch(SIGINT, OnInterrupt);
  for (int signal : WriteSignals) {
    Catch(signal, OnFailedWrite);
  }
  for (int signal : EndingSignals) {
    Catch(signal, OnEnding);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    Catch(signal, OnEnding);
  }
  for (int signal : CrashSignals) {
    Catch(signal, OnCrash, SA_RESETHAND);
  }
}

int TakeBreakSignals() {
  int taken = 0;
  while (breaks > 0) {
    breaks = breaks - 1;
    ++taken;
  }
  return taken;
}

int EndingSignal() {
  return ending;
}

void AskToEnd(int signal) {
  // The handlers fill in only an empty one, and run with each other held off.
  const EndingSignalsHeld held;
  if (ending == 0) {
    ending = signal;
  }
}

void RemoveUnfinishedFiles() {
  for (UnfinishedFile& file : unfinished) {
    if (file.noted != 0) {
      unlinkat(file.folder, file.name, 0);
      file.noted = 0;
    }
  }
}

int NoteUnfinishedFile(int folder, const char* name) {
  const size_t length = std::strlen(name);
  for (int note = 0; note < UnfinishedFiles && length < UnfinishedNameBytes; ++note) {
    UnfinishedFile& file = unfinished[note];
    if (file.noted == 0) {
      std::memcpy(file.name, name, length + 1);
      file.folder = folder;
      file.noted = 1;
      return note;
    }
  }
  return NoUnfinishedFile;
}

void ForgetUnfinishedFile(int& note) {
  if (note >= 0 && note < UnfinishedFiles) {
    unfinished[note].noted = 0;
  }
  note = NoUnfinishedFile;
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : EndingSignals) {
    sigaddset(&held, signal);
  }
  for (int signal : WriteSignals) {
    sigaddset(&held, signal);
  }
  // A crash signal sent from outside (Ctrl-\ is SIGQUIT) must not come between a file made and
  // its being noted either. A real fault here, with its signal held, still ends the process.
  for (int signal : CrashSignals) {
    sigaddset(&held, signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    sigaddset(&held, signal);
  }
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace host
