// Writes to a terminal that may be slow or gone: bounded ones for giving it back, which never
// hang on a terminal that stops reading, and a queue for frames, which never blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Gives up once the terminal has refused the rest for two seconds. Async-signal-safe.
void WriteBounded(int fd, const char* data, size_t size);

// What is still to be sent of a frame to a descriptor that does not block.
class QueuedOutput {
 public:
  void Attach(int fd) { fd_ = fd; }
  // Where the next frame's bytes go; only appended to while Empty().
  std::string& Queue() { return pending_; }
  bool Empty() const { return pending_.empty(); }
  // Sends as much as the terminal takes now: one write for the frame when it takes it all, as
  // it usually does. A terminal that can no longer be written to asks the program to end, as
  // its hang-up would.
  void Send();
  // Forgets the frame, for a way back that clears what the terminal holds anyway.
  void Drop();
  // Sends the rest of a frame begun, bounded as WriteBounded is, then forgets it; one not yet
  // begun is only forgotten. A sequence cut short would swallow whatever is written next.
  void Finish();
  // Returns when the terminal can take more, after the given time or on a signal.
  void WaitWritable(int64_t nanos) const;

 private:
  int fd_ = -1;
  std::string pending_;
  size_t sentBytes_ = 0;
};

}  // namespace host
