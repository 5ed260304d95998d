/*
 * Checks the hotkeys below the level of the window: the guard that holds actions back until the UI
 * is ready, the default table, and registration with an input backend. The tests put fakes into
 * the global services, press keys on the fake keyboard and look at the activity flags and the fake
 * window. Services and flags are shared by the whole process, so the fixture restores both after
 * each test.
 */
#include <gtest/gtest.h>

#include "app/hotkeys.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_window.h"
#include "platform/qt/qt_ui.h"
#include "platform/services.h"
#include "qt_environment.h"
#include "steps/activity.h"
#include "support/scoped_services.h"

namespace {

class HotkeyTest : public testing::Test {
protected:
  // The flags are cleared even when a test fails halfway, so a run that was started by mistake
  // can't mislead the next test.
  void TearDown() override {
    steps::is_recording = false;
    steps::is_playing = false;
  }

private:
  test::ScopedServices services_{platform::services()};  // each test sets its own
};

TEST_F(HotkeyTest, AnActionRunsOnlyOnceTheUiIsReady) {
  platform::QtUi ui;
  platform::services().ui = &ui;
  int runs = 0;
  // The guard looks at the services on each call and not when it is made: the same wrapped action
  // is dropped, then runs, then is dropped again once the UI is gone.
  auto guarded = app::when_ui_ready([&] { ++runs; });
  guarded();
  EXPECT_EQ(runs, 0);
  ui.set_ready();
  guarded();
  EXPECT_EQ(runs, 1);
  platform::services().ui = nullptr;  // no UI at all yet
  guarded();
  EXPECT_EQ(runs, 1);
}

TEST_F(HotkeyTest, TheTableHoldsTheBareF6AndF9) {
  const auto table = app::hotkey_table();
  ASSERT_EQ(table.size(), 2);
  EXPECT_EQ(table[0].key, platform::Key::f6);
  EXPECT_EQ(table[1].key, platform::Key::f9);
  for (const auto& hotkey : table) EXPECT_TRUE(static_cast<bool>(hotkey.action));
}

TEST_F(HotkeyTest, PressesBeforeTheWindowIsReadyAreDropped) {
  platform::QtUi ui;  // never set ready: the window does not exist yet
  platform::fake::FakeInputBackend input;
  // The window runs on the shared UI, so the UI that is not ready affects the hotkeys alone.
  platform::fake::FakeWindow window(app_test::qt_ui());
  auto& services = platform::services();
  services.ui = &ui;
  services.input = &input;
  services.window = &window;
  auto listener = app::register_hotkeys(input);
  for (auto key : {platform::Key::f6, platform::Key::f9, platform::Key::f6}) {
    input.key_press(key);
    input.key_release(key);
  }
  EXPECT_FALSE(steps::is_recording);
  EXPECT_FALSE(steps::is_playing);
  const auto state = window.state();
  EXPECT_TRUE(state.status_history.empty());
  EXPECT_TRUE(state.warnings.empty());
  EXPECT_EQ(state.record_text, "Record");
  EXPECT_EQ(state.play_text, "Play");
  EXPECT_EQ(input.live_mouse_listeners(), 0);
  // Stopped and joined while the keyboard and the window it works with still exist.
  listener->stop();
  listener->join();
}

TEST_F(HotkeyTest, AListenerThatCannotStartIsReportedNotFatal) {
  platform::fake::FakeInputBackend input;
  input.set_unavailable("No X display: global input needs X11.");
  // The failure reaches the caller as an exception it can catch and report.
  EXPECT_THROW(app::register_hotkeys(input), platform::InputError);
}

}  // namespace
