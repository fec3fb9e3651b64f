// The hack's entry in a user's ~/.xscreensaver. XScreenSaver lists only the hacks that file's
// programs resource names (or, with no file, its own defaults), so a user who has never set it
// up does not see the hack the package installed until that file names it.
#pragma once

#include <string>

namespace host {

// The hack's name in XScreenSaver's list, as its configuration file gives it.
inline constexpr const char* SaverListName = "Dot cloud";

// Adds the entry that runs command to the text of a ~/.xscreensaver, first in its programs
// resource. A text without that resource gets one, with defaultEntries (the lines of the
// defaults' programs resource) after the entry, so that no hack of the defaults leaves the
// list. False, the text as it was, when the resource already names the hack.
bool AddSaverEntry(std::string& text, const std::string& command,
                   const std::string& defaultEntries);

// Adds the entry to $HOME/.xscreensaver, making the file if there is none. The file is written
// beside and renamed into place with its mode kept, so that nothing of it is lost on any
// failure. Sets said to the line for the user; false with one line in error.
bool AddToXScreenSaverFile(std::string& said, std::string& error);

}  // namespace host
