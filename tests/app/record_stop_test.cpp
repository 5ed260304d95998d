// Stopping a recording with the Record button of the real window, in each way
// a person can press it: the mouse press on the button is dropped, and no
// other press is.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "app/main_window.h"
#include "app/qt_window.h"
#include "app/status_label.h"
#include "capture/recording.h"
#include "main_window_access.h"
#include "platform/clock.h"
#include "platform/fake/fake_input.h"
#include "platform/services.h"
#include "qt_environment.h"
#include "steps/activity.h"
#include "steps/step_list.h"
#include "support/poll.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"

namespace {

void press_space(QPushButton* button) {
  button->setFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(button, &press);
  QApplication::sendEvent(button, &release);
}

// What a screen reader does: the button's press action, through the
// accessibility interface.
void press_action(QPushButton* button) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Runs `job` on a thread of its own while the event loop goes on: the
// recording's listener hands each press to the UI thread and waits for it.
void off_the_ui_thread(const std::function<void()>& job) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    job();
    done = true;
  });
  const bool finished = app_test::process_until([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(finished);
}

struct StopWay {
  const char* name;
  bool mouse_press_on_button;  // the input listener sees a press on the button first
  void (*activate)(QPushButton*);
};

class RecordStop : public testing::TestWithParam<StopWay> {
protected:
  void SetUp() override {
    window.show();
    ASSERT_TRUE(app_test::process_until([&] { return window.isVisible(); }));
    steps::replace_list(std::make_shared<steps::StepList>());
  }
  void TearDown() override {
    if (steps::is_recording) capture::record_button_clicked(false);
    EXPECT_TRUE(test::eventually([] { return capture::recording_workers_running() == 0; }));
    steps::replace_list(std::make_shared<steps::StepList>());
  }

  test::WorkFolder folder{"tumblewick-record-stop"};
  app::MainWindow window;
  app::QtWindow ops{window, app_test::qt_ui()};
  platform::fake::FakeInputBackend input;
  std::unique_ptr<platform::Random> random = platform::make_random();

private:
  test::ScopedServices services_{
      {&app_test::qt_ui(), &ops, &input, &platform::real_clock(), random.get()}};
};

TEST_P(RecordStop, KeepsExactlyTheThreeClicksMadeElsewhere) {
  QPushButton* button = widgets(window).record_button;
  button->click();
  ASSERT_TRUE(input.wait_for_mouse_listeners(1));

  const auto rect = ops.record_button_rect();
  ASSERT_TRUE(rect.has_value());
  // Three clicks well clear of the button.
  const int x = rect->x + rect->width + 40, y = rect->y + rect->height + 40;
  off_the_ui_thread([&] {
    for (int i = 0; i < 3; ++i) input.click(x + i, y + i);
    if (GetParam().mouse_press_on_button)
      input.click(rect->x + rect->width / 2, rect->y + rect->height / 2);
  });
  GetParam().activate(button);
  // The accessible action clicks the way a key does, after a short show of
  // the button going down.
  EXPECT_TRUE(app_test::process_until([] { return !steps::is_recording; }));
  EXPECT_EQ(steps::step_count(), 3u);
  EXPECT_EQ(widgets(window).status_label->text().toStdString(), "Stopped. 3 clicks recorded.");
  const auto list = steps::current_list();
  for (int i = 0; i < 3 && i < static_cast<int>(list->size()); ++i)
    EXPECT_EQ(*(*list)[i]->find("x"), steps::Value(x + i)) << i;
}

// A Wayland window does not know where it lies on the screen, and there the
// recording gets each press from the capture layer, before the window does.
// The mouse press that stops it is dropped wherever the capture saw it; a
// stop by the keyboard or a screen reader drops nothing.
void press_with_the_mouse(QPushButton* button) {
  const QPointF at(button->width() / 2.0, button->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  QApplication::sendEvent(button, &release);
}

class RecordStopOnWayland : public RecordStop {};

TEST_P(RecordStopOnWayland, KeepsExactlyTheThreeClicksMadeElsewhere) {
  input.set_wayland_native(true);
  input.set_recording_reach(platform::RecordingReach::clicks);
  QPushButton* button = widgets(window).record_button;
  press_with_the_mouse(button);
  ASSERT_TRUE(input.wait_for_mouse_listeners(1));
  off_the_ui_thread([&] {
    for (int i = 0; i < 3; ++i) input.click(2000 + i, -300 + i);
    // Where the capture saw the press on the button: nowhere near the
    // window's idea of its own place.
    if (GetParam().mouse_press_on_button) input.click(7000, 7000);
  });
  GetParam().activate(button);
  EXPECT_TRUE(app_test::process_until([] { return !steps::is_recording; }));
  EXPECT_EQ(steps::step_count(), 3u);
  EXPECT_EQ(widgets(window).status_label->text().toStdString(), "Stopped. 3 clicks recorded.");
}

INSTANTIATE_TEST_SUITE_P(Ways, RecordStopOnWayland,
                         testing::Values(StopWay{"Mouse", true, press_with_the_mouse},
                                         StopWay{"KeyboardFocusAndSpace", false, press_space},
                                         StopWay{"ScreenReaderPressAction", false, press_action}),
                         [](const testing::TestParamInfo<StopWay>& info) {
                           return info.param.name;
                         });

INSTANTIATE_TEST_SUITE_P(Ways, RecordStop,
                         testing::Values(StopWay{"Mouse", true, [](QPushButton* b) { b->click(); }},
                                         StopWay{"KeyboardFocusAndSpace", false, press_space},
                                         StopWay{"ScreenReaderPressAction", false, press_action}),
                         [](const testing::TestParamInfo<StopWay>& info) {
                           return info.param.name;
                         });

}  // namespace
