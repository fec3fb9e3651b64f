#include "display/host/presenters/terminal_writes.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "display/host/process_signals.h"
#include "display/standin/retrace_schedule.h"

namespace host {
namespace {

// Giving the terminal back must not hang on one that no longer reads.
constexpr int64_t GiveBackNanos = 2'000'000'000;

int64_t Now() {
  return standin::MonotonicNanos();  // clock_gettime, which signal handlers may call
}

}  // namespace

void WriteBounded(int fd, const char* data, size_t size) {
  const int64_t limit = Now() + GiveBackNanos;
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      continue;
    }
    const int64_t left = limit - Now();
    if (written < 0 && errno == EAGAIN && left > 0) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, static_cast<int>(left / 1'000'000) + 1);
      continue;
    }
    return;
  }
}

void QueuedOutput::Send() {
  while (sentBytes_ < pending_.size()) {
    const ssize_t written = write(fd_, pending_.data() + sentBytes_, pending_.size() - sentBytes_);
    if (written > 0) {
      sentBytes_ += static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && errno == EAGAIN) {
      return;
    }
    // The terminal has gone (hung up): there is nobody to show anything to, so the run ends
    // as the hang-up would have ended it, even when SIGHUP is ignored.
    AskToEnd(SIGHUP);
    break;
  }
  Drop();
}

void QueuedOutput::Drop() {
  pending_.clear();
  sentBytes_ = 0;
}

void QueuedOutput::Finish() {
  if (sentBytes_ > 0) {
    WriteBounded(fd_, pending_.data() + sentBytes_, pending_.size() - sentBytes_);
  }
  Drop();
}

void QueuedOutput::WaitWritable(int64_t nanos) const {
  pollfd out{fd_, POLLOUT, 0};
  const timespec timeout{static_cast<time_t>(nanos / 1'000'000'000),
                         static_cast<long>(nanos % 1'000'000'000)};
  ppoll(&out, 1, &timeout, nullptr);  // an interruption only wakes us early
}

}  // namespace host
