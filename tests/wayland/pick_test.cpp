// The window on a headless wlroots compositor: Pick Location and Add Random
// Area cover the output with the program's own overlay, the click or the drag
// on it becomes a step at the point or in the area that playback clicks, and
// the play hotkey starts and stops a playback into a native window that has
// the focus.

#include <gtest/gtest.h>

#include "headless_sway.h"
#include "platform/input.h"
#include "support/overlay_picks.h"
#include "support/work_folder.h"
#include "test_keyboard.h"
#include "test_pointer.h"
#include "wayland/playback_then_user_click.h"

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
        sway_.client_env({"TUMBLEWICK_REPORT_SHOWN=1", "TUMBLEWICK_REPORT_WINDOW=1",
                          "SWAYSOCK=" + sway_.swaysock()}),
        folder_.path() / "program.txt", folder_.path());
    ASSERT_TRUE(eventually([&] { return output().find("shown") != std::string::npos; }, 20s))
        << output() << sway_.log();
    const std::string move =
        "swaymsg -s '" + sway_.swaysock() +
        "' '[title=\"^Tumblewick$\"] border none, move position 0 0' >/dev/null";
    // The first paint can come before sway has mapped the window.
    ASSERT_TRUE(eventually([&] { return std::system(move.c_str()) == 0; }, 20s))
        << "swaymsg could not move the window";
    // The user's pointer: a virtual one of the test's own.
    setenv("WAYLAND_DISPLAY", sway_.wayland_display().c_str(), 1);
    user_ = platform::make_input_backend();
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(user_->wayland_native()) << user_->unavailable_reason();
    ASSERT_TRUE(picker_.find_window()) << output();
  }

  std::string output() const { return slurp(folder_.path() / "program.txt"); }
  std::vector<std::string> statuses() const { return picker_.report().statuses; }
  std::size_t status_count(const std::string& start) const {
    std::size_t count = 0;
    for (const std::string& status : statuses()) count += status.rfind(start, 0) == 0;
    return count;
  }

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
  // The user's keyboard and mouse. The keyboard is there before the window
  // comes up: the headless seat has none of its own, and a window that gets
  // the keyboard only later takes a moment to let its fields have keys.
  TestKeyboard keyboard_{sway_.wayland_display()};
  TestPointer pointer_{sway_.wayland_display(), 1280, 1024};
  test::WorkFolder folder_{"tumblewick-wayland-window", test::WorkFolder::Enter::no};
  test::PickingUser picker_{pointer_, [this] { return output(); },
                            folder_.path() / "my_first_script.json"};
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
  keyboard_.tap(KEY_F9);
  ASSERT_TRUE(window.wait_for_presses(1)) << window.output() << output();
  EXPECT_EQ(window.presses().front(), (Press{900, 700, "left", "none"}));
  EXPECT_EQ(window.output().find("key F9"), std::string::npos) << window.output();
}

// Each pick, a click or a drag on the overlay, adds its step; the playback
// then clicks each point where it was picked and each area inside it.
TEST_F(WindowOnSway, EachPickAddsAStepWherePickedOnTheOverlayAndPlaybackClicksThere) {
  std::vector<std::vector<std::int64_t>> expected;
  for (const test::PickCase& pick : test::pick_cases) {
    SCOPED_TRACE(pick.what);
    ASSERT_TRUE(picker_.pick(pick)) << output();
    expected.push_back(pick.saved);
    EXPECT_EQ(picker_.saved_steps(), expected) << output();
  }
  // Whatever was picked, a left click half a second after the step before.
  const auto read = steps::read_script_file((folder_.path() / "my_first_script.json").string());
  ASSERT_TRUE(read.ok());
  for (const auto& step : *read.steps) {
    const auto* button = step->find("button");
    const auto* action = step->find("action_type");
    const auto* delay = step->find("delay_before_this_click");
    ASSERT_TRUE(button && action && delay && button->is_string() && action->is_string() &&
                delay->is_float());
    EXPECT_EQ(button->as_string(), "Button.left");
    EXPECT_EQ(action->as_string(), "Left Click");
    EXPECT_EQ(delay->as_float(), 0.5);
  }

  NativeWindow window(sway_, folder_.path());
  ASSERT_TRUE(window.ready()) << window.output();
  keyboard_.tap(KEY_F9);
  ASSERT_TRUE(window.wait_for_presses(expected.size(), 30s)) << window.output() << output();
  const std::vector<Press> presses = window.presses();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(test::pick_cases[i].what);
    const std::vector<std::int64_t>& step = expected[i];
    EXPECT_EQ(presses[i].button, "left");
    if (step.size() == 2) {
      EXPECT_EQ(presses[i].x, step[0]);
      EXPECT_EQ(presses[i].y, step[1]);
      continue;
    }
    EXPECT_GE(presses[i].x, step[2]);
    EXPECT_GE(presses[i].y, step[3]);
    EXPECT_LE(presses[i].x, step[4]);
    EXPECT_LE(presses[i].y, step[5]);
  }
}

// F9 reaches sway, not the native window that has the focus: the first press
// starts an endless playback, the second stops it, and no click comes after
// the stop.
TEST_F(WindowOnSway, ThePlayHotkeyStartsAndStopsAPlaybackInTheNativeWindowThatHasTheFocus) {
  const test::Point picked{900, 700};
  ASSERT_TRUE(picker_.pick({"a point", "pick_button", picked, picked, {900, 700}})) << output();
  // The playback repeats until stopped: the repeat entry gets a 0 typed over
  // its 1.
  pointer_.click(picker_.centre_of("repeat_entry"));
  for (uint32_t key : {KEY_END, KEY_BACKSPACE, KEY_0}) keyboard_.tap(key);
  NativeWindow window(sway_, folder_.path());
  ASSERT_TRUE(window.ready()) << window.output();

  keyboard_.tap(KEY_F9);
  ASSERT_TRUE(window.wait_for_presses(2, 30s)) << window.output() << output();
  EXPECT_EQ(status_count("Playing run 1 (infinite"), 1u) << output();
  keyboard_.tap(KEY_F9);
  ASSERT_TRUE(eventually([&] { return status_count("Playback finished!") == 1; }, 20s)) << output();
  expect_the_users_click_after_the_playback(window, pointer_, picked);
  EXPECT_EQ(status_count("Starting in 3 seconds"), 1u) << output();
  EXPECT_EQ(window.output().find("key F9"), std::string::npos) << window.output();
}

}  // namespace
