#include "display/host/presenters/console_access.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "display/standin/quoted_value.h"

namespace host {

std::string DescribeDeviceRefusal(const std::string& path, int error) {
  std::string clause =
      "cannot open " + standin::QuoteValue(path) + " (" + std::strerror(error) + ")";
  if (error != EACCES && error != EPERM) {
    return clause;
  }
  struct stat info {};
  const group* owner = stat(path.c_str(), &info) == 0 ? getgrgid(info.st_gid) : nullptr;
  if (owner != nullptr && info.st_gid != 0 &&
      (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
    return clause + ": it is for the group " + standin::QuoteValue(owner->gr_name) +
           "; join it and log in again, or run the program from a login on this seat's own "
           "console";
  }
  return clause +
         ": run the program from a login on this seat's own console, which the seat "
         "lets use it";
}

}  // namespace host
