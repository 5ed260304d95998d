// The window on a headless wlroots compositor: Pick Location covers the output
// with the program's own overlay, the click on it becomes a step at the point
// that playback clicks, and the play hotkey plays it into a native window
// that has the focus.

#include <gtest/gtest.h>

#include "headless_sway.h"
#include "platform/input.h"
#include "support/work_folder.h"
#include "test_keyboard.h"

namespace {

using namespace wayland_test;

// The window floats, unframed, and is moved to the output's top-left corner
// once shown, so that its fixed layout puts Pick Location at a known point.
constexpr const char* floating_window = "for_window [title=\"^Tumblewick$\"] floating enable\n";
constexpr int pick_button_x = 150, pick_button_y = 109;

class WindowOnSway : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(sway_.error().empty()) << sway_.error();
    program_ = std::make_unique<Child>(
        std::vector<std::string>{TUMBLEWICK_BINARY_DIR "/tumblewick"},
        sway_.client_env({"TUMBLEWICK_REPORT_SHOWN=1", "SWAYSOCK=" + sway_.swaysock()}),
        folder_.path() / "program.txt", folder_.path());
    ASSERT_TRUE(eventually([&] { return output().find("shown") != std::string::npos; }, 20s))
        << output() << sway_.log();
    const std::string move =
        "swaymsg -s '" + sway_.swaysock() +
        "' '[title=\"^Tumblewick$\"] border none, move position 0 0' >/dev/null";
    ASSERT_EQ(std::system(move.c_str()), 0) << "swaymsg could not move the window";
    // The user's pointer: a virtual one of the test's own.
    setenv("WAYLAND_DISPLAY", sway_.wayland_display().c_str(), 1);
    user_ = platform::make_input_backend();
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(user_->wayland_native()) << user_->unavailable_reason();
  }

  std::string output() const { return slurp(folder_.path() / "program.txt"); }

  // Presses Pick Location, then clicks (x, y) until the overlay has taken the
  // click (clicks on the bare desktop do nothing); whether a step was saved.
  bool pick(int x, int y) {
    user_->injector().click(pick_button_x, pick_button_y, platform::left_button);
    const fs::path script = folder_.path() / "my_first_script.json";
    return eventually(
        [&] {
          user_->injector().click(x, y, platform::left_button);
          return slurp(script).find("\"x\": " + std::to_string(x)) != std::string::npos;
        },
        20s);
  }

  HeadlessSway sway_{floating_window};
  test::WorkFolder folder_{"tumblewick-wayland-window", test::WorkFolder::Enter::no};
  std::unique_ptr<Child> program_;
  std::unique_ptr<platform::InputBackend> user_;
};

TEST_F(WindowOnSway, PickLocationAddsAStepAtThePointClickedOnTheOverlay) {
  ASSERT_TRUE(pick(900, 700)) << output();
  const std::string saved = slurp(folder_.path() / "my_first_script.json");
  EXPECT_NE(saved.find("\"x\": 900"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"y\": 700"), std::string::npos) << saved;
}

TEST_F(WindowOnSway, ThePlayHotkeyPlaysIntoTheNativeWindowThatHasTheFocus) {
  ASSERT_TRUE(pick(900, 700)) << output();
  // The native window comes up full screen and takes the focus; F9 goes to
  // sway, which starts the playback, whose click the window gets.
  NativeWindow window(sway_, folder_.path());
  ASSERT_TRUE(window.ready()) << window.output();
  TestKeyboard keyboard(sway_.wayland_display());
  keyboard.tap(KEY_F9);
  ASSERT_TRUE(window.wait_for_presses(1)) << window.output() << output();
  EXPECT_EQ(window.presses().front(), (Press{900, 700, "left", "none"}));
  EXPECT_EQ(window.output().find("key F9"), std::string::npos) << window.output();
}

}  // namespace
