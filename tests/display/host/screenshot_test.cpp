#include "display/host/screenshot.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(ScreenshotTest, PicturesFolderAsUserDirsNamesIt) {
  const struct {
    const char* userDirs;
    std::optional<std::string> folder;
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
       "/home/ada/Pictures"},
      {"# written by xdg-user-dirs-update\n  XDG_PICTURES_DIR=\"$HOME/Bilder\"",
       "/home/ada/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/shots/\"\n", "/srv/shots"},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/ada/B"},  // the last
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},  // the home folder: there is none
      {"XDG_PICTURES_DIR=\"$HOME\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},      // neither $HOME nor absolute
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", std::nullopt},  // unterminated
      {"# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", std::nullopt},
      {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PicturesFolderOf(c.userDirs, "/home/ada"), c.folder) << c.userDirs;
  }
}

}  // namespace
}  // namespace host
