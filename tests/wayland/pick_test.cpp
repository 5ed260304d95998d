// The window on a headless wlroots compositor: Pick Location covers the output
// with the program's own overlay, and the click on it becomes a step at the
// point that playback clicks.

#include <gtest/gtest.h>

#include "headless_sway.h"
#include "platform/input.h"

namespace {

using namespace wayland_test;

// The window floats, unframed, and is moved to the output's top-left corner
// once shown, so that its fixed layout puts Pick Location at a known point.
constexpr const char* floating_window = "for_window [app_id=\"tumblewick\"] floating enable\n";
constexpr int pick_button_x = 150, pick_button_y = 109;

TEST(PickOnSway, PickLocationAddsAStepAtThePointClickedOnTheOverlay) {
  HeadlessSway sway(floating_window);
  ASSERT_TRUE(sway.error().empty()) << sway.error();
  char pattern[] = "/tmp/tumblewick-wayland-pick-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  Child program({TUMBLEWICK_BINARY_DIR "/tumblewick"},
                sway.client_env({"TUMBLEWICK_REPORT_SHOWN=1", "SWAYSOCK=" + sway.swaysock()}), folder / "program.txt", folder);
  ASSERT_TRUE(eventually([&] { return slurp(folder / "program.txt").find("shown") != std::string::npos; }, 20s))
      << slurp(folder / "program.txt") << sway.log();

  const std::string move = "swaymsg -s '" + sway.swaysock() +
                           "' '[app_id=\"tumblewick\"] border none, move position 0 0' >/dev/null";
  ASSERT_EQ(std::system(move.c_str()), 0) << "swaymsg could not move the window";

  setenv("WAYLAND_DISPLAY", sway.wayland_display().c_str(), 1);
  auto user = platform::make_input_backend();
  unsetenv("WAYLAND_DISPLAY");
  ASSERT_TRUE(user->wayland_native()) << user->unavailable_reason();
  const fs::path script = folder / "my_first_script.json";
  user->injector().click(pick_button_x, pick_button_y, platform::left_button);
  // Clicks on the bare desktop do nothing until the overlay is up.
  const bool picked = eventually([&] {
    user->injector().click(900, 700, platform::left_button);
    std::this_thread::sleep_for(100ms);
    return slurp(script).find("900") != std::string::npos;
  }, 20s);
  ASSERT_TRUE(picked) << slurp(folder / "program.txt");
  const std::string saved = slurp(script);
  EXPECT_NE(saved.find("\"x\": 900"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"y\": 700"), std::string::npos) << saved;
  std::error_code ec;
  if (!::testing::Test::HasFailure()) fs::remove_all(folder, ec);
}

}  // namespace
