#include "display/host/saver_list_entry.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "display/host/process_signals.h"
#include "display/standin/quoted_value.h"

namespace host {
namespace {

// Where Debian's XScreenSaver keeps its defaults, and where it looks for hacks by name.
constexpr const char* XScreenSaverDefaults = "/etc/X11/app-defaults/XScreenSaver";
constexpr std::string_view XScreenSaverHacks = "/usr/libexec/xscreensaver/";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const size_t stop = end == std::string::npos ? text.size() : end;
    lines.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return lines;
}

bool Continues(const std::string& line) {
  return !line.empty() && line.back() == '\\';
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The index of the line that starts the resource, or the number of lines when none does.
size_t FindResource(const std::vector<std::string>& lines, std::string_view name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Trimmed(lines[i]).rfind(name, 0) == 0) {
      return i;
    }
    while (i < lines.size() && Continues(lines[i])) {
      ++i;
    }
  }
  return lines.size();
}

// Reads the whole file; false when it cannot, errno saying why (ENOENT: there is none).
bool ReadWholeFile(const std::string& path, std::string& text, mode_t& mode) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    errno = EISDIR;
    return false;
  }
  mode = status.st_mode & 07777;
  char chunk[65536];
  ssize_t got = 0;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) {
    text.append(chunk, static_cast<size_t>(got));
  }
  const int saved = errno;
  close(fd);
  errno = saved;
  return got == 0;
}

// The lines of the defaults' programs resource after its first, or nothing.
std::string ReadDefaultEntries() {
  std::string text;
  mode_t mode = 0;
  if (!ReadWholeFile(XScreenSaverDefaults, text, mode)) {
    return "";
  }
  const std::vector<std::string> lines = SplitLines(text);
  std::string entries;
  for (size_t i = FindResource(lines, "*programs:"); i < lines.size() && Continues(lines[i]);) {
    ++i;
    if (i < lines.size()) {
      entries += lines[i] + "\n";
    }
  }
  return entries;
}

// The hack as XScreenSaver runs it: by name where it looks for hacks, else by its path.
bool HackCommand(std::string& command, std::string& error) {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    error = "cannot find where this hack is: " + std::string(std::strerror(errno));
    return false;
  }
  const std::string exe(path, static_cast<size_t>(length));
  if (exe.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._+-") !=
      std::string::npos) {
    error = "cannot name this hack in ~/.xscreensaver: its path " + standin::QuoteValue(exe) +
            " holds characters a command line splits or changes";
    return false;
  }
  const bool found = exe.rfind(XScreenSaverHacks, 0) == 0 &&
                     exe.find('/', XScreenSaverHacks.size()) == std::string::npos;
  command = (found ? exe.substr(XScreenSaverHacks.size()) : exe) + " --root";
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t put = write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    written += static_cast<size_t>(put);
  }
  return true;
}

// Written under a name of its own beside the file, then renamed over it: the old file stays
// whole until the new one is. The ending signals wait, so that none leaves the temporary.
bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode) {
  std::string temporary = path + ".XXXXXX";
  const EndingSignalsHeld held;
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool written = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  const int saved = errno;
  if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
    const int failure = written ? errno : saved;
    unlink(temporary.c_str());
    errno = failure;
    return false;
  }
  return true;
}

}  // namespace

bool AddSaverEntry(std::string& text, const std::string& command,
                   const std::string& defaultEntries) {
  std::vector<std::string> lines = SplitLines(text);
  const std::string entry = "  \"" + std::string(SaverListName) + "\"  " + command + "  \\n";
  const size_t start = FindResource(lines, "programs:");
  if (start == lines.size()) {
    if (!text.empty() && text.back() != '\n') {
      text += '\n';
    }
    text += "programs:\t\\\n" + entry + (defaultEntries.empty() ? "\n" : "\\\n" + defaultEntries);
    return true;
  }
  for (size_t i = start; i < lines.size(); ++i) {
    if (lines[i].find("\"" + std::string(SaverListName) + "\"") != std::string::npos ||
        lines[i].find(command) != std::string::npos) {
      return false;
    }
    if (!Continues(lines[i])) {
      break;
    }
  }
  // Ours first; what the first line held follows on a line of its own.
  const std::string& first = lines[start];
  const std::string rest = Trimmed(first.substr(first.find("programs:") + 9));
  std::vector<std::string> replaced{"programs:\t\\", entry + (rest.empty() ? "" : "\\")};
  if (!rest.empty() && rest != "\\") {
    replaced.push_back("  " + rest);
  }
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(start));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(start), replaced.begin(),
               replaced.end());
  text.clear();
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return true;
}

bool AddToXScreenSaverFile(std::string& said, std::string& error) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    error = "cannot add the hack to ~/.xscreensaver: HOME is not set";
    return false;
  }
  std::string path = std::string(home) + "/.xscreensaver";
  // A file kept elsewhere and linked in stays so: the file the link names is the one changed.
  if (char* target = realpath(path.c_str(), nullptr); target != nullptr) {
    path = target;
    std::free(target);
  }
  std::string command;
  if (!HackCommand(command, error)) {
    return false;
  }
  std::string text;
  const mode_t mask = umask(0);
  umask(mask);
  mode_t mode = 0666 & ~mask;
  if (!ReadWholeFile(path, text, mode) && errno != ENOENT) {
    error = "cannot read " + standin::QuoteValue(path, standin::QuotedPathCharacters) + ": " +
            std::strerror(errno);
    return false;
  }
  if (text.empty()) {
    // The comment XScreenSaver starts its own file with.
    text = "# XScreenSaver Preferences File\n# Written by " + std::string(SaverListName) +
           "'s hack.\n# https://www.jwz.org/xscreensaver/\n\n";
  }
  const std::string shown = standin::QuoteValue(path, standin::QuotedPathCharacters);
  if (!AddSaverEntry(text, command, ReadDefaultEntries())) {
    said = "\"" + std::string(SaverListName) + "\" is already in XScreenSaver's list in " + shown;
    return true;
  }
  if (!ReplaceFile(path, text, mode)) {
    error = "cannot write " + shown + ": " + std::strerror(errno) + "; nothing was changed";
    return false;
  }
  said = "added \"" + std::string(SaverListName) + "\" to XScreenSaver's list in " + shown +
         "; pick it in xscreensaver-settings";
  return true;
}

}  // namespace host
