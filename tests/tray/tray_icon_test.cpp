// The tray icon on a desktop with a tray (trayer or stalonetray, on the suite's X server):
// what it shows for each activity, its menu, and when closing the window
// leaves a playback running in it.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/clicker_page.h"
#include "app/main_window.h"
#include "app/main_window_access.h"
#include "app/palette.h"
#include "app/qt_window.h"
#include "app/settings.h"
#include "app/status_label.h"
#include "app/tray_icon.h"
#include "capture/recording.h"
#include "platform/clock.h"
#include "platform/fake/fake_input.h"
#include "playback/playback.h"
#include "steps/activity.h"
#include "steps/step_list.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"
#include "tray_environment.h"

namespace {

namespace fs = std::filesystem;

QAction* action(QMenu* menu, const char* name) {
  for (QAction* a : menu->actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

class Tray : public testing::Test {
protected:
  void SetUp() override {
    steps::replace_list(std::make_shared<steps::StepList>());
    tray = std::make_unique<app::TrayIcon>(window, ops, settings, [this] { ++quits; });
  }
  void TearDown() override {
    if (steps::is_recording) capture::record_button_clicked(false);
    EXPECT_TRUE(test::eventually([] { return capture::recording_workers_running() == 0; }));
    steps::is_playing = false;
    tray.reset();
    steps::replace_list(std::make_shared<steps::StepList>());
  }

  // The colour in the middle of the icon's top right corner, where the mark
  // of an activity goes.
  QColor corner_colour(int size = 22) {
    const QImage image = tray->icon().icon().pixmap(size, size).toImage();
    return image.pixelColor(size - size / 6 - 1, size / 6 + 1);
  }

  test::WorkFolder folder{"tumblewick-tray"};
  const fs::path settings_file = folder.path() / "tumblewick.conf";
  app::MainWindow window;
  app::QtWindow ops{window, tray_test::qt_ui()};
  app::SettingsStore settings{settings_file.string()};
  platform::fake::FakeInputBackend input;
  std::unique_ptr<platform::Random> random = platform::make_random();
  test::ScopedServices services{
      {&tray_test::qt_ui(), &ops, &input, &platform::real_clock(), random.get()}};
  std::unique_ptr<app::TrayIcon> tray;
  int quits = 0;
};

struct ActivityCase {
  const char* name;
  bool recording;
  bool playing;
  const char* record_text;
  const char* play_text;
  const char* tooltip;
  const char* mark;  // the colour of the corner, or nullptr for the plain icon
};

class TrayActivity : public Tray, public testing::WithParamInterface<ActivityCase> {};

TEST_P(TrayActivity, IconTooltipAndMenuFollowTheButtons) {
  const auto& c = GetParam();
  const QColor plain = corner_colour();
  // As the toggles do: the flag first, then the button.
  steps::is_recording = c.recording;
  ops.set_record_button_text(c.record_text);
  steps::is_playing = c.playing;
  ops.set_play_button_text(c.play_text);
  EXPECT_TRUE(tray->icon().isVisible());
  EXPECT_EQ(tray->icon().toolTip().toStdString(), c.tooltip);
  EXPECT_EQ(action(tray->menu(), "tray_record")->text().toStdString(), c.record_text);
  EXPECT_EQ(action(tray->menu(), "tray_play")->text().toStdString(), c.play_text);
  const QColor corner = corner_colour();
  if (c.mark)
    EXPECT_EQ(corner.name().toUpper().toStdString(), QString(c.mark).toUpper().toStdString());
  else
    EXPECT_EQ(corner, plain);
  // Back to idle, the plain icon returns.
  steps::is_recording = false;
  ops.set_record_button_text("Record");
  steps::is_playing = false;
  ops.set_play_button_text("Play");
  EXPECT_EQ(corner_colour(), plain);
  EXPECT_EQ(tray->icon().toolTip().toStdString(), "Tumblewick: idle");
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrayActivity,
    testing::Values(ActivityCase{"Idle", false, false, "Record", "Play", "Tumblewick: idle",
                                 nullptr},
                    ActivityCase{"Recording", true, false, "Stop Recording", "Play",
                                 "Tumblewick: recording", "#E5484D"},
                    ActivityCase{"Playing", false, true, "Record", "Stop", "Tumblewick: playing",
                                 app::TEXT_COLOR},
                    ActivityCase{"Both", true, true, "Stop Recording", "Stop",
                                 "Tumblewick: recording and playing", "#E5484D"},
                    // The buttons in another language say the same.
                    ActivityCase{"AnotherLanguage", false, true, "Aufnehmen", "Stopp",
                                 "Tumblewick: playing", app::TEXT_COLOR}),
    [](const testing::TestParamInfo<ActivityCase>& info) { return info.param.name; });

struct CloseCase {
  const char* name;
  bool keep_chosen;
  bool playing;
  bool stays;
};

class TrayClose : public Tray, public testing::WithParamInterface<CloseCase> {};

TEST_P(TrayClose, OnlyAChosenKeepLeavesAPlaybackRunning) {
  const auto& c = GetParam();
  QAction* keep = action(tray->menu(), "tray_keep_playing");
  ASSERT_NE(keep, nullptr);
  EXPECT_FALSE(keep->isChecked());  // closing quits unless chosen
  keep->setChecked(c.keep_chosen);
  steps::is_playing = c.playing;
  ops.set_play_button_text(c.playing ? "Stop" : "Play");
  EXPECT_EQ(tray->keeps_running_on_close(), c.stays);
  // The choice is the next run's too.
  EXPECT_EQ(app::SettingsStore(settings_file.string()).values().keep_playing_in_tray,
            c.keep_chosen);
  steps::is_playing = false;
  ops.set_play_button_text("Play");
}

INSTANTIATE_TEST_SUITE_P(Table, TrayClose,
                         testing::Values(CloseCase{"ByDefault", false, true, false},
                                         CloseCase{"ChosenAndPlaying", true, true, true},
                                         CloseCase{"ChosenButIdle", true, false, false},
                                         CloseCase{"NotChosenIdle", false, false, false}),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                           return info.param.name;
                         });

// A stop request clears is_playing at once, while the worker and its Stop
// button go on until the worker ends.
TEST_F(Tray, AStopRequestLeavesThePlaybackShownUntilItEnds) {
  steps::is_playing = true;
  ops.set_play_button_text("Stop");
  steps::is_playing = false;
  steps::is_recording = true;
  ops.set_record_button_text("Stop Recording");
  EXPECT_EQ(tray->icon().toolTip().toStdString(), "Tumblewick: recording and playing");
  steps::is_recording = false;
  ops.set_record_button_text("Record");
  EXPECT_EQ(tray->icon().toolTip().toStdString(), "Tumblewick: playing");
  ops.set_play_button_text("Play");
  EXPECT_EQ(tray->icon().toolTip().toStdString(), "Tumblewick: idle");
}

TEST_F(Tray, ShowBringsTheWindowBackAndQuitEnds) {
  window.show();
  window.hide();
  action(tray->menu(), "tray_show")->trigger();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(quits, 0);
  action(tray->menu(), "tray_quit")->trigger();
  EXPECT_EQ(quits, 1);
  window.hide();
}

// Runs `job` on a thread of its own while the event loop goes on: the
// recording's listener hands each press to the UI thread and waits for it.
void off_the_ui_thread(const std::function<void()>& job) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    job();
    done = true;
  });
  const bool finished = tray_test::process_until([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(finished);
}

TEST_F(Tray, StoppingFromTheMenuKeepsOnlyTheClicksMadeElsewhere) {
  QAction* record = action(tray->menu(), "tray_record");
  record->trigger();
  ASSERT_TRUE(input.wait_for_mouse_listeners(1));
  EXPECT_EQ(record->text().toStdString(), "Stop Recording");
  ASSERT_TRUE(tray_test::process_until([&] { return !tray->icon().geometry().isEmpty(); }));
  // The icon's place as the menu opens, where a person's press on it was.
  tray->menu()->popup(QPoint(200, 200));
  const QRect icon_place = tray->icon().geometry();
  ASSERT_TRUE(tray_test::process_until([&] { return tray->menu()->isVisible(); }));
  const QRect menu_place = tray->menu()->geometry();
  off_the_ui_thread([&] {
    for (int i = 0; i < 3; ++i) input.click(700 + i, 600 + i);
    // The right click that opens the menu, then the press on its entry.
    input.click(icon_place.center().x(), icon_place.center().y(), platform::right_button);
    input.click(menu_place.center().x(), menu_place.center().y());
  });
  tray->menu()->hide();
  record->trigger();
  ASSERT_TRUE(tray_test::process_until([] { return !steps::is_recording; }));
  EXPECT_EQ(steps::step_count(), 3u);
  EXPECT_EQ(widgets(window).status_label->text().toStdString(), "Stopped. 3 clicks recorded.");
  EXPECT_EQ(record->text().toStdString(), "Record");
}

// The menu's Start Clicking is the Clicker page's Start, and reads Stop
// Clicking while it clicks.
TEST_F(Tray, StartClickingAndStopClickingRunTheClickerPage) {
  QAction* clicker = action(tray->menu(), "tray_clicker");
  ASSERT_NE(clicker, nullptr);
  const auto shown_text = [&] {
    emit tray->menu()->aboutToShow();
    return clicker->text().toStdString();
  };
  const auto clicks = [&] {
    std::size_t n = 0;
    for (const auto& op : input.fake_injector().log())
      if (op.kind == platform::fake::Injected::click_at_pointer) ++n;
    return n;
  };
  EXPECT_EQ(shown_text(), "Start Clicking");
  clicker->trigger();
  ASSERT_TRUE(tray_test::process_until([&] { return clicks() >= 2; }))
      << "Start Clicking did not click";
  EXPECT_EQ(shown_text(), "Stop Clicking");
  clicker->trigger();
  auto* page = window.findChild<app::ClickerPage*>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(tray_test::process_until([&] { return !page->clicking(); }));
  ASSERT_TRUE(playback::wait_until_idle(5.0));
  const std::size_t made = clicks();
  EXPECT_EQ(shown_text(), "Start Clicking");
  EXPECT_TRUE(input.fake_injector().held_buttons().empty());
  EXPECT_EQ(clicks(), made) << "it clicked on after Stop Clicking";
}

}  // namespace
