#include "display/host/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "display/host/capture.h"

namespace host {
namespace {

constexpr int MostNamesTried = 100;

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::string> PicturesFolderOf(const std::string& userDirs, const std::string& home) {
  std::istringstream lines(userDirs);
  std::string line;
  std::optional<std::string> folder;
  while (std::getline(lines, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) {
      continue;
    }
    const size_t end = line.find('"', start + key.size());
    if (end == std::string::npos) {
      continue;
    }
    std::string value = line.substr(start + key.size(), end - start - key.size());
    if (value.rfind("$HOME", 0) == 0) {
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    folder = value;
  }
  while (folder && folder->size() > 1 && folder->back() == '/') {
    folder->pop_back();
  }
  if (folder && (*folder == home || folder->empty())) {
    return std::nullopt;
  }
  return folder;
}

std::string ScreenshotFolder(const EnvironmentLookup& lookup) {
  const char* home = lookup("HOME");
  const char* config = lookup("XDG_CONFIG_HOME");
  std::string configFolder;
  if (config != nullptr && config[0] == '/') {
    configFolder = config;
  } else if (home != nullptr && home[0] == '/') {
    configFolder = std::string(home) + "/.config";
  } else {
    return ".";
  }
  std::ifstream file(configFolder + "/user-dirs.dirs");
  std::stringstream contents;
  contents << file.rdbuf();
  const auto folder = PicturesFolderOf(contents.str(), home != nullptr ? home : "");
  if (folder && IsFolder(*folder)) {
    return *folder;
  }
  // Said in full, so that the line on standard error tells where the file is from anywhere.
  char working[4096];
  return getcwd(working, sizeof working) != nullptr ? working : ".";
}

bool WriteScreenshot(const standin::Machine& machine, const std::string& program, std::string& path,
                     std::string& error) {
  PngEncoder encoder;
  if (!encoder.Encode(machine, error, PngEncoder::PixelShape::FourByThree)) {
    return false;
  }
  const std::string folder = ScreenshotFolder([](const char* name) { return std::getenv(name); });
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n <= MostNamesTried; ++n) {
    const std::string name =
        program + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    bool exists = false;
    if (WriteNewFile(folder, name, encoder.Bytes(), exists, error)) {
      path = folder + "/" + name;
      return true;
    }
    if (!exists) {
      return false;
    }
  }
  return false;
}

}  // namespace host
