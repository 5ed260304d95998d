// Why KWin gave no fake input: the desktop entry always, and the missing
// applications menu that hides every desktop entry from KDE Plasma 6 where
// the session has none, found as the XDG menu rules find it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/kwin/kwin_fake_input.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for a scope (unsets it for nullopt).
class ScopedVariable {
public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* before = getenv(name)) before_ = before;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (before_)
      setenv(name_, before_->c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> before_;
};

struct MenuCase {
  const char* name;
  const char* menu_file;  // under the case's folder, or nullptr
  const char* prefix;     // XDG_MENU_PREFIX, or nullptr
  bool found;
};

const MenuCase menu_cases[] = {
    {"NoMenuAnywhere", nullptr, nullptr, false},
    {"TheUsersOwn", "home/menus/applications.menu", nullptr, true},
    {"PlasmasInALaterSystemFolder", "system/menus/plasma-applications.menu", "plasma-", true},
    // Plasma's menu counts only in a session whose prefix names it.
    {"PlasmasWithoutItsPrefix", "system/menus/plasma-applications.menu", nullptr, false},
    {"APrefixWithoutItsMenu", "system/menus/applications.menu", "plasma-", false},
};

class KwinRefusal : public testing::TestWithParam<MenuCase> {};

TEST_P(KwinRefusal, NamesTheDesktopEntryAndAMissingApplicationsMenu) {
  const MenuCase& c = GetParam();
  test::WorkFolder folder("tumblewick-menus", test::WorkFolder::Enter::no);
  if (c.menu_file) {
    fs::create_directories((folder.path() / c.menu_file).parent_path());
    std::ofstream(folder.path() / c.menu_file) << "<Menu/>\n";
  }
  ScopedVariable config_home("XDG_CONFIG_HOME", (folder.path() / "home").string());
  ScopedVariable config_dirs("XDG_CONFIG_DIRS",
                             "/nonexistent:" + (folder.path() / "system").string());
  ScopedVariable prefix("XDG_MENU_PREFIX",
                        c.prefix ? std::optional<std::string>(c.prefix) : std::nullopt);
  const std::string why = platform::kwin::fake_input_refused_reason();
  EXPECT_NE(why.find("installed with its desktop entry"), std::string::npos) << why;
  EXPECT_EQ(why.find("without an applications menu") == std::string::npos, c.found) << why;
}

INSTANTIATE_TEST_SUITE_P(Sessions, KwinRefusal, testing::ValuesIn(menu_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
