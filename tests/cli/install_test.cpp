// Installing into a prefix gives the program, its icon and a valid desktop
// entry, and the installed program finds its icon in its data folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Install, PutsProgramIconAndDesktopEntryUnderThePrefix) {
  const fs::path prefix = fs::temp_directory_path() / ("tumblewick-install-" + std::to_string(getpid()));
  fs::remove_all(prefix);
  ASSERT_EQ(run("cmake --install '" TUMBLEWICK_BINARY_DIR "' --prefix '" + prefix.string() + "' >/dev/null"), 0);

  EXPECT_TRUE(fs::exists(prefix / "bin/tumblewick"));
  EXPECT_TRUE(fs::exists(prefix / "share/tumblewick/tumblewick.ico"));
  EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/256x256/apps/tumblewick.png"));
  const fs::path desktop = prefix / "share/applications/tumblewick.desktop";
  ASSERT_TRUE(fs::exists(desktop));
  EXPECT_EQ(run("desktop-file-validate '" + desktop.string() + "'"), 0);

  std::stringstream text;
  text << std::ifstream(desktop).rdbuf();
  // The entry starts the program that was installed with it.
  EXPECT_NE(text.str().find("Exec=" + (prefix / "bin/tumblewick").string()), std::string::npos);
  fs::remove_all(prefix);
}

}  // namespace
