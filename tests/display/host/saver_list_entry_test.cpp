#include "display/host/saver_list_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

constexpr const char* Entry = "  \"Dot cloud\"  dotcloud --root  \\n";

TEST(AddSaverEntry, PutsTheHackFirstAndKeepsEverythingElse) {
  const std::string entry = Entry;
  const std::string defaults = "  maze --root \\n\\\n- GL:  superquadrics --root \\n\n";
  const struct {
    const char* what;
    std::string text;
    std::string defaults;
    std::string expected;
  } cases[] = {
      {"a file without the resource gets it, with the defaults' hacks after ours", "mode: one\n",
       defaults, "mode: one\nprograms:\t\\\n" + entry + "\\\n" + defaults},
      {"with no defaults to be found, ours alone", "lock: False", "",
       "lock: False\nprograms:\t\\\n" + entry + "\n"},
      {"as XScreenSaver writes it: ours after the resource's first line",
       "mode: random\nprograms:\t\t\\\n  maze --root \\n\\\n  xflame --root \\n\n\nlock: False\n",
       defaults,
       "mode: random\nprograms:\t\\\n" + entry +
           "\\\n  maze --root \\n\\\n  xflame --root \\n\n\nlock: False\n"},
      {"an entry on the resource's own line moves to the next",
       "programs: maze --root \\n\\\n  xflame --root \\n\n", defaults,
       "programs:\t\\\n" + entry + "\\\n  maze --root \\n\\\n  xflame --root \\n\n"},
      {"a resource of one line", "programs: maze --root \\n\nfade: False\n", defaults,
       "programs:\t\\\n" + entry + "\\\n  maze --root \\n\nfade: False\n"},
      {"an empty resource", "programs:\nfade: False\n", defaults,
       "programs:\t\\\n" + entry + "\nfade: False\n"},
      {"a resource whose name only ends the same is another", "textPrograms: fortune\n", "",
       "textPrograms: fortune\nprograms:\t\\\n" + entry + "\n"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_TRUE(AddSaverEntry(text, "dotcloud --root", c.defaults)) << c.what;
    EXPECT_EQ(text, c.expected) << c.what;
  }
}

TEST(AddSaverEntry, LeavesAListThatNamesTheHackAsItIs) {
  for (const std::string text : {
           "programs: \\\n  maze --root \\n\\\n  \"Dot cloud\" dotcloud --root \\n\n",
           // Switched off by the user, it stays off.
           "programs: \\\n  maze --root \\n\\\n-  dotcloud --root \\n\n",
       }) {
    std::string changed = text;
    EXPECT_FALSE(AddSaverEntry(changed, "dotcloud --root", "")) << text;
    EXPECT_EQ(changed, text);
  }
}

}  // namespace
}  // namespace host
