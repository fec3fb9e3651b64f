#include "display/host/capture_names.h"

#include <dirent.h>

#include <cstdio>

namespace host {

std::string FrameFileName(uint32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06u.png", static_cast<unsigned>(n));
  return name;
}

bool IsFrameFileName(std::string_view name) {
  constexpr std::string_view Start = "frame-";
  constexpr std::string_view End = ".png";
  constexpr size_t Digits = 6;
  if (name.size() != Start.size() + Digits + End.size() || !name.starts_with(Start) ||
      !name.ends_with(End)) {
    return false;
  }
  const std::string_view number = name.substr(Start.size(), Digits);
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string FindFrameFile(const std::string& folder) {
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) {
    return {};
  }
  std::string found;
  while (const dirent* entry = readdir(entries)) {
    if (IsFrameFileName(entry->d_name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(entries);
  return found;
}

std::string TemporaryFrameName(const std::string& name, long process, int attempt) {
  return "." + name + "." + std::to_string(process) + "-" + std::to_string(attempt);
}

}  // namespace host
