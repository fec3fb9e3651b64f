// The window's screenshot key: the frame as it stands, as an exact 320x200 palette PNG file
// marked 4:3, in the user's pictures folder or else the working folder.
#pragma once

#include <optional>
#include <string>

#include "display/host/environment_lookup.h"
#include "display/standin/machine.h"

namespace host {

// The pictures folder that an XDG user-dirs.dirs file names (XDG_PICTURES_DIR="$HOME/..." or
// an absolute path); none when the file names none or names the home folder itself, which is
// what it says when there is no such folder.
std::optional<std::string> PicturesFolderOf(const std::string& userDirs, const std::string& home);

// Where screenshots go: the pictures folder when the user has one that exists, else the working
// folder.
std::string ScreenshotFolder(const EnvironmentLookup& lookup);

// Writes the frame as <program>-<date>-<time>.png, with -2, -3, ... when that is taken. The path
// written, or false with why not.
bool WriteScreenshot(const standin::Machine& machine, const std::string& program, std::string& path,
                     std::string& error);

}  // namespace host
