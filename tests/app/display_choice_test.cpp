// The display platform the window opens on, decided before the toolkit starts.

#include "app/display_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/work_folder.h"

namespace {

using app::DisplayFacts;

// An aggregate, so the order of these fields is the order inside each row's braces. An empty
// platform goes with a refusal, and also with the forced row, where the choice gives neither a
// platform nor an error.
struct Case {
  const char* name;
  DisplayFacts facts;
  const char* platform;
  bool notice;
  const char* error_start;  // nullptr: no error
};

// Both strings are only the start of a message: the table compares beginnings, so the advice that
// follows can be reworded without touching the rows. The full text without a display is checked
// once, in the last test.
const char* no_display = "tumblewick: no display to open the window on";
const char* no_plugin = "tumblewick: Qt's Wayland plugin is not installed and there is no X";

// {forced, native, plugin, DISPLAY, WAYLAND_DISPLAY}
const Case cases[] = {
    {"Forced", {true, true, false, false, false}, "", false, nullptr},
    {"X11Session", {false, false, true, true, false}, "xcb", false, nullptr},
    {"X11SessionWithoutThePlugin", {false, false, false, true, false}, "xcb", false, nullptr},
    {"NativeWayland", {false, true, true, true, true}, "wayland", false, nullptr},
    {"NativeWaylandWithoutXwayland", {false, true, true, false, true}, "wayland", false, nullptr},
    {"NativeWaylandWithoutThePlugin", {false, true, false, true, true}, "xcb", true, nullptr},
    {"XwaylandBackend", {false, false, true, true, true}, "xcb", false, nullptr},
    {"WaylandOnlyThroughTheToolkit", {false, false, true, false, true}, "wayland", false, nullptr},
    {"NoPluginAndNoXDisplay", {false, true, false, false, true}, "", false, no_plugin},
    {"WaylandDisplayAloneWithoutThePlugin",
     {false, false, false, false, true},
     "",
     false,
     no_plugin},
    {"NoDisplay", {false, false, true, false, false}, "", false, no_display},
    {"NoDisplayNoPlugin", {false, false, false, false, false}, "", false, no_display},
};

class DisplayChoice : public testing::TestWithParam<Case> {};

// A row without an error also requires the error to be exactly empty, so a warning can't slip in
// there: it belongs in the notice.
TEST_P(DisplayChoice, PicksAPlatformThatCanOpenOrSaysWhyNot) {
  const Case& c = GetParam();
  const app::DisplayChoice choice = app::choose_display(c.facts);
  EXPECT_EQ(choice.platform, c.platform);
  EXPECT_EQ(!choice.notice.empty(), c.notice) << choice.notice;
  if (c.error_start) {
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(choice.error.rfind(c.error_start, 0), 0u) << choice.error;
    // Never both a platform and a refusal.
    EXPECT_TRUE(choice.platform.empty());
  } else {
    EXPECT_EQ(choice.error, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, DisplayChoice, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayChoiceText, TheFallbackNoticeSaysWhatToInstallAndWhatItLimits) {
  // The same facts as the NativeWaylandWithoutThePlugin row: both displays are there but the
  // plugin is not, so the choice falls back to xcb with a notice.
  const auto choice = app::choose_display({false, true, false, true, true});
  EXPECT_NE(choice.notice.find("qt6-wayland"), std::string::npos) << choice.notice;
  EXPECT_NE(choice.notice.find("Xwayland"), std::string::npos) << choice.notice;
  EXPECT_EQ(app::choose_display({false, false, false, false, false}).error,
            "tumblewick: no display to open the window on: set DISPLAY or WAYLAND_DISPLAY, or use "
            "a command such as `tumblewick play`");
}

// The files of a plugin folder, as each Qt release has laid them out, and
// whether the Wayland platform is among them.
struct PluginFolderCase {
  const char* name;
  std::vector<const char*> files;  // relative to the plugin folder
  bool wayland;
};

const PluginFolderCase plugin_folders[] = {
    {"Qt64",
     {"platforms/libqwayland-generic.so", "platforms/libqwayland-egl.so",
      "platforms/libqwayland-xcomposite-egl.so", "platforms/libqxcb.so"},
     true},
    {"EglOnly", {"platforms/libqwayland-egl.so", "platforms/libqxcb.so"}, true},
    {"Qt611", {"platforms/libqwayland.so", "platforms/libqxcb.so"}, true},
    {"X11Only", {"platforms/libqxcb.so", "platforms/libqoffscreen.so"}, false},
    // The shell integrations come with qt6-wayland but are no platform.
    {"ShellIntegrationOutsidePlatforms", {"wayland-shell-integration/libxdg-shell.so"}, false},
    {"Empty", {}, false},
};

class WaylandPluginLookup : public testing::TestWithParam<PluginFolderCase> {};

TEST_P(WaylandPluginLookup, FindsThePluginUnderEveryNameQtGaveIt) {
  const PluginFolderCase& c = GetParam();
  test::WorkFolder folder("tumblewick-plugins", test::WorkFolder::Enter::no);
  for (const char* file : c.files) {
    std::filesystem::create_directories((folder.path() / file).parent_path());
    std::ofstream(folder.path() / file) << "";
  }
  const QString path = QString::fromStdString(folder.path().string());
  EXPECT_EQ(app::wayland_plugin_in({path}), c.wayland);
  // Where it is found in a later folder of the path, it is found all the same.
  EXPECT_EQ(app::wayland_plugin_in({"/nonexistent", path}), c.wayland);
}

INSTANTIATE_TEST_SUITE_P(QtReleases, WaylandPluginLookup, testing::ValuesIn(plugin_folders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
