// The window on a Wayland desktop names the program's desktop entry as its
// app id, so that the desktop shows the entry's icon and name for it.

#include <gtest/gtest.h>

#include <cstdio>

#include "headless_sway.h"
#include "support/work_folder.h"

namespace {

using namespace wayland_test;

// The desktop entry's name, as it is installed: the one
// packaging/<name>.desktop.in.
std::string desktop_entry_name() {
  const std::string suffix = ".desktop.in";
  std::string found;
  for (const auto& entry : fs::directory_iterator(TUMBLEWICK_SOURCE_DIR "/packaging")) {
    const std::string file = entry.path().filename().string();
    if (file.size() > suffix.size() && file.ends_with(suffix)) {
      EXPECT_TRUE(found.empty()) << "two desktop entries: " << found << " and " << file;
      found = file.substr(0, file.size() - suffix.size());
    }
  }
  return found;
}

std::string command_output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

TEST(DesktopEntry, TheWindowsAppIdIsTheDesktopEntrysName) {
  const std::string name = desktop_entry_name();
  ASSERT_FALSE(name.empty());
  HeadlessSway sway;
  ASSERT_TRUE(sway.error().empty()) << sway.error();
  test::WorkFolder work{"tumblewick-wayland-test", test::WorkFolder::Enter::no};
  const fs::path& folder = work.path();
  Child program({TUMBLEWICK_BINARY_DIR "/tumblewick"},
                sway.client_env({"SWAYSOCK=" + sway.swaysock(), "QT_QPA_PLATFORM=wayland"}),
                folder / "tumblewick.txt", folder);

  const std::string wanted = "\"app_id\": \"" + name + "\"";
  std::string tree;
  EXPECT_TRUE(eventually(
      [&] {
        tree = command_output("swaymsg -s '" + sway.swaysock() + "' -t get_tree 2>&1");
        return tree.find(wanted) != std::string::npos;
      },
      30s))
      << "no window with " << wanted << " in:\n"
      << tree << "\nthe program said:\n"
      << slurp(folder / "tumblewick.txt");
}

}  // namespace
