// The monitors and the pointer as the X11 injector reads them, each case on
// an Xvfb of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input.h"
#include "support/private_xvfb.h"

namespace {

using platform::ScreenRect;

struct LayoutCase {
  const char* name;
  // Added after PrivateXvfb's own arguments, so a second "-screen 0" replaces the default size.
  std::vector<std::string> xvfb_args;
  std::vector<std::string> xrandr_commands;
  // In the order the injector must list them, and never empty, because the test clicks on the last
  // one.
  std::vector<ScreenRect> monitors;
};

class ScreenLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ScreenLayout, IsTheRandrMonitorsOrTheRootWindow) {
  const auto& c = GetParam();
  // Comes first because it sets DISPLAY, which xrandr and the backend both read. Being declared
  // before the backend, it also outlives it.
  test::PrivateXvfb xvfb(c.xvfb_args);
  for (const auto& command : c.xrandr_commands)
    ASSERT_EQ(std::system(("xrandr " + command + " >/dev/null 2>&1").c_str()), 0) << command;
  auto backend = platform::make_input_backend();
  ASSERT_EQ(backend->unavailable_reason(), "");
  EXPECT_EQ(backend->injector().screen_layout(), c.monitors);

  // The pointer is where the last click put it, on any monitor.
  const ScreenRect& last = c.monitors.back();
  // The last pixel inside the monitor, as the far edges are exclusive: for the right one of
  // two_monitors, x is 1280 + 1280 - 1 = 2559 and y is 0 + 900 - 1 = 899.
  const int x = last.x + last.width - 1, y = last.y + last.height - 1;
  backend->injector().click(x, y, platform::left_button);
  const auto pointer = backend->injector().pointer_position();
  ASSERT_TRUE(pointer.has_value());
  EXPECT_EQ(*pointer, (platform::ScreenPoint{x, y}));
}

// The names use underscores because GoogleTest accepts no spaces or dashes in them.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenLayout,
    testing::Values(LayoutCase{"one_screen", {}, {}, {{0, 0, 1280, 1024}}},
                    LayoutCase{"no_randr", {"-extension", "RANDR"}, {}, {{0, 0, 1280, 1024}}},
                    LayoutCase{"two_monitors",
                               {"-screen", "0", "2560x1024x24"},
                               {"--setmonitor left 1280/338x1024/270+0+0 screen",
                                "--setmonitor right 1280/338x900/238+1280+0 none"},
                               {{0, 0, 1280, 1024}, {1280, 0, 1280, 900}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
