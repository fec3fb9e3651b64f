#include "display/host/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

bool FillStandardDescriptors(std::string& error) {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free descriptor is the one closed, since those below it are open by now.
    const int opened = open("/dev/null", O_RDWR);
    if (opened != descriptor) {
      error = std::string("cannot open /dev/null in place of a closed standard descriptor: ") +
              (opened < 0 ? std::strerror(errno) : "it came out elsewhere");
      if (opened >= 0) {
        close(opened);
      }
      return false;
    }
  }
  return true;
}

}  // namespace host
