// What DOTCLOUD_CAPTURE names: a folder to keep each frame in, or one animated PNG file.
#pragma once

#include <string>

namespace host {

// The folder a path names a file in: "." for a bare name.
inline std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the path names an animated PNG file, by its ending, rather than a folder of frames.
inline bool NamesAnimatedPng(const std::string& path) {
  const std::string ending = ".apng";
  return path.size() > ending.size() &&
         path.compare(path.size() - ending.size(), ending.size(), ending) == 0 &&
         path[path.size() - ending.size() - 1] != '/';
}

}  // namespace host
