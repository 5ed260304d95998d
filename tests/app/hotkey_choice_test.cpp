// Choosing the hotkeys in the window: the key labels, what they take and
// refuse, and that a new key works at once and is saved.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "app/hotkey_label.h"
#include "app/hotkeys.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/status_label.h"
#include "main_window_access.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "qt_environment.h"
#include "steps/activity.h"

namespace {

namespace fs = std::filesystem;
using platform::KeyCombination;
namespace modifier = platform::modifier;

// Each test gets its own fake keyboard, fake window and settings folder, while the services and
// the hotkeys in force are global to the process. A test calls open_window() itself, so that it
// can first write a settings file or spoil its path.
class HotkeyChoice : public testing::Test {
protected:
  void SetUp() override {
    // The copy is taken before the fakes are put in, so TearDown can give the next test the
    // services this one found.
    saved_ = platform::services();
    auto& services = platform::services();
    services.ui = &app_test::qt_ui();
    services.window = &fake_window;
    services.input = &input;
    // An empty set means the defaults, F6 to record and F9 to play, whatever an earlier test
    // chose.
    app::set_hotkeys({});
    ASSERT_TRUE(dir.isValid());
    // Neither the folder nor the file exists yet. A test that wants saved values creates the
    // folder first; the others start on the defaults.
    settings_path = fs::path(dir.path().toStdString()) / "tumblewick" / "tumblewick.conf";
    listener = app::register_hotkeys(input);
  }
  // The listener goes first, so no press can run a hotkey while the rest is put back. The capture
  // and the chosen keys are global and would otherwise reach the next test. The window and chooser
  // are still alive here: they are destroyed with the fixture, after this.
  void TearDown() override {
    listener.reset();
    app::cancel_capture();
    app::set_hotkeys({});
    platform::services() = saved_;
    steps::is_playing = false;
  }

  // The window and its chooser, over the settings file.
  void open_window() {
    // The order matters: the store reads the file, its keys are put in force, and only then are
    // the window and the chooser built over them.
    store = std::make_unique<app::SettingsStore>(settings_path.string());
    app::set_hotkeys({store->values().record_hotkey, store->values().play_hotkey});
    window = std::make_unique<app::MainWindow>();
    chooser = std::make_unique<app::HotkeyChooser>(*window, *store);
    window->show();
    ASSERT_TRUE(app_test::process_until([&] { return window->isVisible(); }));
  }

  // Presses on the fake keyboard run the hotkeys, which wait for the UI
  // thread: they are made on another thread while this one runs the events.
  void on_keyboard(std::function<void()> presses) {
    // The future of std::async waits for its thread when destroyed, so the presses can't outlive
    // the references they capture, even if the wait below gives up.
    auto done = std::async(std::launch::async, std::move(presses));
    ASSERT_TRUE(app_test::process_until(
        [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // One more round for events the presses posted just before their thread ended.
    QApplication::processEvents();
  }
  void press(const KeyCombination& combination) {
    on_keyboard([&] { input.press_combination(combination); });
  }
  // Play with no steps warns: a count of the play hotkey's firings.
  std::size_t plays() {
    // A press may have left its warning waiting in the event queue, so the queue is emptied before
    // counting. The count runs from the start of the test and is not reset.
    QApplication::processEvents();
    return fake_window.state().warnings.size();
  }

  // sendEvent delivers before it returns, so a test can check the result at once. The press and
  // the release both land in the middle of the widget.
  static void click(QWidget* widget) {
    const QPointF at(widget->width() / 2, widget->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
  // A key as the toolkit delivers it to one widget. The fake keyboard does not see it, unlike
  // press(), which goes to the global listener and not to a widget.
  static void key(QWidget* widget, int qt_key) {
    QKeyEvent event(QEvent::KeyPress, qt_key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }

  // Members are destroyed from the last to the first, so the chooser goes before the window and
  // the store it was built on, and all of them before the fake keyboard and fake window.
  platform::fake::FakeInputBackend input;
  platform::fake::FakeWindow fake_window{app_test::qt_ui()};
  QTemporaryDir dir;
  fs::path settings_path;
  std::unique_ptr<platform::Listener> listener;
  std::unique_ptr<app::SettingsStore> store;
  std::unique_ptr<app::MainWindow> window;
  std::unique_ptr<app::HotkeyChooser> chooser;

private:
  platform::Services saved_;
};

TEST_F(HotkeyChoice, TheWindowShowsTheSavedKeysAndOnlyThoseFire) {
  fs::create_directories(settings_path.parent_path());
  std::ofstream(settings_path) << "[hotkeys]\nrecord=Ctrl+Alt+R\nplay=F8\n";
  open_window();
  EXPECT_EQ(widgets(*window).record_hint_label->text(), "Push Ctrl+Alt+R to record:");
  EXPECT_EQ(widgets(*window).record_key_label->text(), "Ctrl+Alt+R");
  EXPECT_EQ(widgets(*window).record_key_label->accessibleName(), "Record hotkey: Ctrl+Alt+R");
  EXPECT_EQ(widgets(*window).play_hint_label->text(), "Push F8 to start/stop the clicker:");
  EXPECT_EQ(widgets(*window).play_key_label->text(), "F8");
  EXPECT_EQ(widgets(*window).play_key_label->accessibleName(), "Play hotkey: F8");

  // F9 is the default play key, but the file names F8, so this press must do nothing. The two F8
  // presses below make the count 2.
  press({"F9"});
  press({"F8", modifier::ctrl});  // a bare key fires with a modifier held
  press({"F8"});
  EXPECT_EQ(plays(), 2u);
}

TEST_F(HotkeyChoice, AChosenKeyWorksAtOnceAndIsSaved) {
  open_window();
  click(widgets(*window).play_key_label);
  EXPECT_EQ(widgets(*window).play_key_label->text(), "Press a key...");
  EXPECT_TRUE(chooser->choosing());
  // Modifiers alone choose nothing; the key pressed with them does.
  on_keyboard([&] { input.key_press("Ctrl"); });
  EXPECT_TRUE(chooser->choosing());
  // Letting go of the modifier must not choose it either: the choice is still open when F7 comes.
  on_keyboard([&] { input.key_release("Ctrl"); });
  press({"F7"});
  // The key is caught on the listener's side and the label changes on the UI thread, so the test
  // waits for the text.
  ASSERT_TRUE(
      app_test::process_until([&] { return widgets(*window).play_key_label->text() == "F7"; }));
  EXPECT_FALSE(chooser->choosing());
  EXPECT_EQ(widgets(*window).play_hint_label->text(), "Push F7 to start/stop the clicker:");
  EXPECT_EQ(widgets(*window).play_key_label->accessibleName(), "Play hotkey: F7");
  EXPECT_EQ(fake_window.state().status, "Play hotkey: F7");
  EXPECT_EQ(plays(), 0u) << "the key that was chosen fired as well";

  // The old key must be dead as soon as the new one is chosen: F9 leaves the count at 0 and F7
  // brings it to 1.
  press({"F9"});
  EXPECT_EQ(plays(), 0u);
  press({"F7"});
  EXPECT_EQ(plays(), 1u);
  // A second store reads the file afresh, so this checks what was written and not what the first
  // store holds in memory.
  EXPECT_EQ(app::SettingsStore(settings_path.string()).values().play_hotkey, KeyCombination("F7"));
  EXPECT_TRUE(fake_window.state().notices.empty());
}

TEST_F(HotkeyChoice, ARefusedKeyKeepsTheOldOneAndSaysWhy) {
  open_window();
  // Each row is pressed while the play label waits for a key, and each must leave F9 in place.
  struct Case {
    KeyCombination pressed;
    const char* status;  // the start of the status message; nullptr: none (a cancel)
  };
  // A letter alone or with Shift is refused, since it is ordinary typing; F6 is taken by the other
  // hotkey; Escape cancels without a message; an empty name stands for a key the program has no
  // name for.
  const Case cases[] = {
      {{"R"}, "R cannot be a hotkey"},
      {{"R", modifier::shift}, "Shift+R cannot be a hotkey"},
      {{"F6"}, "F6 is already the record hotkey"},
      {{"Escape"}, nullptr},
      {{""}, "That key cannot be a hotkey"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::combination_text(c.pressed));
    // The status is reset for each row, so a message left by the row before can't pass for this
    // one, and a cancel can be seen to leave it alone.
    fake_window.update([](auto& state) { state.status = "Ready."; });
    click(widgets(*window).play_key_label);
    ASSERT_TRUE(chooser->choosing());
    press(c.pressed);
    ASSERT_TRUE(app_test::process_until([&] { return !chooser->choosing(); }));
    EXPECT_EQ(widgets(*window).play_key_label->text(), "F9");
    EXPECT_EQ(widgets(*window).play_hint_label->text(), "Push F9 to start/stop the clicker:");
    const std::string status = fake_window.state().status;
    if (c.status)
      EXPECT_EQ(status.rfind(c.status, 0), 0u) << status;
    else
      EXPECT_EQ(status, "Ready.");
  }
  EXPECT_EQ(app::current_hotkeys().play, KeyCombination("F9"));
  // No file was written before the window opened, so its mere existence would mean that a refusal
  // was saved.
  EXPECT_FALSE(fs::exists(settings_path)) << "a refused key was saved";
  press({"F9"});
  EXPECT_EQ(plays(), 1u);
}

TEST_F(HotkeyChoice, EscapeOrAClickElsewhereInTheWindowCancels) {
  open_window();
  // Each of these runs while the record label waits for a key, and each must bring its F6 back.
  const std::function<void()> cancels[] = {
      [&] { key(widgets(*window).record_key_label, Qt::Key_Escape); },
      [&] { click(widgets(*window).status_label); },
      [&] { click(widgets(*window).play_key_label); },  // the other label starts its own choice
  };
  for (const auto& cancel : cancels) {
    click(widgets(*window).record_key_label);
    ASSERT_EQ(widgets(*window).record_key_label->text(), "Press a key...");
    cancel();
    // Checked before chooser->cancel(), so the credit goes to the cancel under test. That call is
    // for the third one, which leaves the play label waiting and would spoil the next round.
    EXPECT_EQ(widgets(*window).record_key_label->text(), "F6");
    chooser->cancel();
  }
  EXPECT_FALSE(chooser->choosing());
  // The hotkeys fire again: nothing waits for a key any more.
  press({"F9"});
  EXPECT_EQ(plays(), 1u);
  EXPECT_EQ(app::current_hotkeys().record, KeyCombination("F6"));
}

// One real press of Enter arrives twice, as the window's key event and through the global
// listener. If the second arrival counted, a choice opened from the keyboard would end at once
// with Enter as its key.
TEST_F(HotkeyChoice, EnterStartsTheChoiceAndItsOwnPressIsPassedOver) {
  open_window();
  widgets(*window).record_key_label->setFocus();
  key(widgets(*window).record_key_label, Qt::Key_Return);
  ASSERT_TRUE(chooser->choosing());
  // The listener sees the same Enter after the window did.
  press({"Enter"});
  EXPECT_TRUE(chooser->choosing());
  press({"R", modifier::ctrl | modifier::alt});
  ASSERT_TRUE(app_test::process_until([&] { return !chooser->choosing(); }));
  EXPECT_EQ(widgets(*window).record_key_label->text(), "Ctrl+Alt+R");
  EXPECT_EQ(widgets(*window).record_hint_label->text(), "Push Ctrl+Alt+R to record:");
  EXPECT_EQ(app::current_hotkeys().record, KeyCombination("R", modifier::ctrl | modifier::alt));
}

TEST_F(HotkeyChoice, ASaveThatFailsShowsTheNoticeAndTheKeyStillWorks) {
  // create_directories makes the settings path itself a folder, so reading finds no values and
  // writing the file must fail.
  fs::create_directories(settings_path);  // a folder where the file should be
  open_window();
  click(widgets(*window).play_key_label);
  press({"F7"});
  ASSERT_TRUE(app_test::process_until([&] { return !chooser->choosing(); }));
  const auto notices = fake_window.state().notices;
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("Could not save " + settings_path.string(), 0), 0u) << notices[0];
  // The failed save must not have removed or replaced what stood at the path.
  EXPECT_TRUE(fs::is_directory(settings_path));
  // The new key is in force for this run although it could not be stored.
  press({"F7"});
  EXPECT_EQ(plays(), 1u);
}

TEST_F(HotkeyChoice, WhereKeysCannotBeSeenTheSavedOnesStillFireAndTheLabelsSayWhy) {
  // SetUp registered a listener on a keyboard that allows any combination. It is dropped so that
  // the refusal is in place when the hotkeys are registered again.
  listener.reset();
  input.refuse_combinations("This desktop binds only the keys it is given.");
  fs::create_directories(settings_path.parent_path());
  std::ofstream(settings_path) << "[hotkeys]\nplay=F8\n";
  open_window();
  // Registered only after open_window() has put the saved F8 in force, so that F8 is among the
  // keys handed to the desktop.
  listener = app::register_hotkeys(input);
  EXPECT_EQ(app::hotkeys_cannot_be_chosen(), "This desktop binds only the keys it is given.");
  // The click must not open a choice that no key could end; the reason goes to the status line
  // instead.
  click(widgets(*window).play_key_label);
  EXPECT_FALSE(chooser->choosing());
  EXPECT_EQ(widgets(*window).play_key_label->text(), "F8");
  EXPECT_EQ(fake_window.state().status, "This desktop binds only the keys it is given.");
  // F9 is not bound, as the file replaced it, so only the F8 press counts.
  press({"F9"});
  press({"F8"});
  EXPECT_EQ(plays(), 1u);
}

}  // namespace
