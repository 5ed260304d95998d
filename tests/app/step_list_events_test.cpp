/*
 * Sends synthetic mouse and key events to the step list of a real main window and checks what they
 * do to the script, the selection and the working file. The fixture fills the current step list
 * with three clicks whose x values are 0, 1 and 2, so the sequence of x values tells which step
 * sits in which row. Mouse events go to the list's viewport and key events to the list itself.
 * Both are delivered before sendEvent returns, so the expectations can follow at once. The current
 * list outlives a fixture, which is why it is emptied again afterwards.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "app/edit_dialog.h"
#include "app/main_window.h"
#include "app/palette.h"
#include "app/qt_window.h"
#include "app/step_list_view.h"
#include "main_window_access.h"
#include "platform/services.h"
#include "qt_environment.h"
#include "steps/script_file.h"
#include "steps/step_list.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"

namespace {

// The list view's mouse handling with the real step editing behind it; the
// working script file lands in a scratch directory.
class StepListEvents : public testing::Test {
protected:
  void SetUp() override {
    window.show();
    ASSERT_TRUE(app_test::process_until([&] { return window.isVisible(); }));
    auto list = std::make_shared<steps::StepList>();
    for (int i = 0; i < 3; ++i) {
      auto step = std::make_shared<steps::ClickStep>();
      // x doubles as the step's identity: xs() reads it back to show the order.
      step->set("x", i);
      step->set("y", 0);
      list->push_back(step);
    }
    steps::replace_list(list);
    steps::refresh_step_list();
  }
  void TearDown() override { steps::replace_list(std::make_shared<steps::StepList>()); }

  // Builds one left-button event at x 20 and the given y, in viewport coordinates. `held` is the
  // button state after the event, as Qt defines it: the left button for a press or a drag, none
  // for a release. A move is caused by no button, so it names none as its cause.
  void mouse(QEvent::Type type, int y, Qt::MouseButtons held) {
    const QPointF at(20, y);
    QWidget* viewport = widgets(window).step_list->viewport();
    QMouseEvent event(type, at, viewport->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }

  std::vector<std::int64_t> xs() {
    std::vector<std::int64_t> result;
    for (const auto& step : *steps::current_list()) {
      result.push_back(std::get<std::int64_t>(step->find("x")->data));
    }
    return result;
  }

  // Members are destroyed in reverse order, so the services that point at `ops` go first, then
  // `ops`, then the window it refers to.
  test::WorkFolder scratch{"tumblewick-list-events"};
  app::MainWindow window;
  app::QtWindow ops{window, app_test::qt_ui()};
  test::ScopedServices services{{&app_test::qt_ui(), &ops}};
};

TEST_F(StepListEvents, PressBelowTheRowsSelectsTheLastRow) {
  const int h = widgets(window).step_list->row_height();
  // Three rows end at 3 * h, so 10 * h lies well below the last one, which has index 2.
  mouse(QEvent::MouseButtonPress, 10 * h, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, 10 * h, Qt::NoButton);
  EXPECT_EQ(ops.selected_rows(), std::vector<int>{2});
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{0, 1, 2}));
}

TEST_F(StepListEvents, DraggingARowCarriesItsStepAlong) {
  const int h = widgets(window).step_list->row_height();
  // h / 2 is the middle of row 0, and the two moves reach the middles of rows 1 and 2. The step
  // with x 0 ends up behind the others, giving {1, 2, 0}, and the selection goes with it to row 2.
  mouse(QEvent::MouseButtonPress, h / 2, Qt::LeftButton);
  EXPECT_EQ(ops.selected_rows(), std::vector<int>{0});
  mouse(QEvent::MouseMove, h + h / 2, Qt::LeftButton);
  mouse(QEvent::MouseMove, 2 * h + h / 2, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, 2 * h + h / 2, Qt::NoButton);
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{1, 2, 0}));
  EXPECT_EQ(ops.selected_rows(), std::vector<int>{2});
  // Motion without the button held moves nothing.
  mouse(QEvent::MouseMove, h / 2, Qt::NoButton);
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{1, 2, 0}));
}

// The keyboard on the list: the keys act on the selected row as the buttons
// do, and the working file follows.
struct ListKeyCase {
  const char* name;
  std::vector<Qt::Key> keys;
  std::optional<int> selected_before;
  // Also decides two other expectations: fewer than three values means a deletion, and entry 1 is
  // what an opened dialog has to show.
  std::vector<std::int64_t> xs_after;
  bool dialog_opens;
};

class StepListKeys : public StepListEvents, public testing::WithParamInterface<ListKeyCase> {};

TEST_P(StepListKeys, ActOnTheSelectedRow) {
  const auto& c = GetParam();
  auto* list = widgets(window).step_list;
  if (c.selected_before) ops.select_row(*c.selected_before);
  for (Qt::Key key : c.keys) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // Delivered straight to the list, so the test does not depend on keyboard focus.
    QApplication::sendEvent(list, &press);
  }
  EXPECT_EQ(xs(), c.xs_after);
  auto* dialog = window.findChild<app::EditDialog*>();
  EXPECT_EQ(dialog != nullptr, c.dialog_opens);
  if (dialog) {
    EXPECT_EQ(dialog->x_entry->text().toStdString(), std::to_string(c.xs_after[1]));
    dialog->close();
  }
  const bool deleted = c.xs_after.size() < 3;
  // Opening a step writes nothing, so the file exists exactly when a step was deleted.
  EXPECT_EQ(std::filesystem::exists(steps::SCRIPT_FILE), deleted);
  if (deleted) {
    EXPECT_EQ(steps::read_script_file(steps::SCRIPT_FILE).steps->size(), c.xs_after.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepListKeys,
    testing::Values(ListKeyCase{"DeleteDeletesTheSelectedStep", {Qt::Key_Delete}, 1, {0, 2}, false},
                    ListKeyCase{
                        "ArrowThenDelete", {Qt::Key_Down, Qt::Key_Delete}, 0, {0, 2}, false},
                    ListKeyCase{"EnterOpensTheStep", {Qt::Key_Return}, 1, {0, 1, 2}, true},
                    ListKeyCase{"KeypadEnterOpensTheStep", {Qt::Key_Enter}, 1, {0, 1, 2}, true}),
    [](const testing::TestParamInfo<ListKeyCase>& info) { return info.param.name; });

TEST_F(StepListEvents, TheListShowsWhenItHasTheFocus) {
  auto* list = widgets(window).step_list;
  const QPoint edge(0, list->height() / 2);
  const QColor without = list->grab().toImage().pixelColor(edge);
  // A widget gets the focus only in an active window, and activation may take a few rounds of the
  // event loop, hence the wait below.
  window.activateWindow();
  list->setFocus();
  ASSERT_TRUE(app_test::process_until([&] { return list->hasFocus(); }));
  const QColor with = list->grab().toImage().pixelColor(edge);
  EXPECT_EQ(without, QColor(app::PANEL_COLOR));
  EXPECT_EQ(with, QColor(app::ACCENT_COLOR));
}

}  // namespace
