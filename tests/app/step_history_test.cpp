// Undo and redo of the step list: every kind of change goes back and comes
// again, and the working script file follows the list each time.

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <gtest/gtest.h>

#include <functional>

#include "app/main_window.h"
#include "app/qt_window.h"
#include "app/step_history.h"
#include "app/step_list_view.h"
#include "main_window_access.h"
#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "qt_environment.h"
#include "steps/activity.h"
#include "steps/script_file.h"
#include "steps/step_editing.h"
#include "steps/step_list.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"

namespace {

// Drives app::StepHistory through the same steps functions that change the list in the program. A
// change posts a look at the list, so the event loop has to run before undo can know of it; undo
// and redo then put a list in place, rewrite the working script file and refresh the rows. Results
// are read from those three places. Steps are told apart by x alone, and the other fields are the
// same for each point. The list and the busy flags are shared by the process and must be reset
// after a test.
steps::StepPtr point(std::int64_t x) {
  auto step = std::make_shared<steps::ClickStep>();
  step->set("x", x);
  step->set("y", 0);
  step->set("button", "Button.left");
  step->set("action_type", "Left Click");
  step->set("delay_before_this_click", 0.5);
  return step;
}

// Needs an x that is present and stored as an integer in each step: the result of find() is used
// unchecked, and std::get throws for another type.
std::vector<std::int64_t> xs_of(const steps::StepList& list) {
  std::vector<std::int64_t> xs;
  for (const auto& step : list) xs.push_back(std::get<std::int64_t>(step->find("x")->data));
  return xs;
}

std::vector<std::int64_t> xs() { return xs_of(*steps::current_list()); }

// What the working script file holds; empty when it is missing.
std::vector<std::int64_t> file_xs() {
  // Reads the file afresh rather than trusting the list in memory. A failed read looks the same as
  // an empty script, so compare with a list that has steps.
  const auto read = steps::read_script_file(steps::SCRIPT_FILE);
  return read.ok() ? xs_of(*read.steps) : std::vector<std::int64_t>{};
}

// Starts each test with the steps 10, 20, 30 and a history that has seen no change yet.
class StepHistoryTest : public testing::Test {
protected:
  void SetUp() override {
    auto list = std::make_shared<steps::StepList>();
    for (std::int64_t x : {10, 20, 30}) list->push_back(point(x));
    steps::replace_list(list);
    steps::refresh_step_list();
    // Made after the list is in place, so 10, 20, 30 is the point where undo stops and not a
    // change that could itself be undone.
    history = std::make_unique<app::StepHistory>();
  }
  void TearDown() override {
    // The history goes first, so that it does not take the emptying of the list below for a
    // change.
    history.reset();
    steps::is_recording = false;
    steps::is_playing = false;
    steps::replace_list(std::make_shared<steps::StepList>());
  }
  // Lets the posted look at the list run.
  void settle() {
    // The condition is true from the start; the call is made for its turn of the event loop. Call
    // it after each change that should be an undo step of its own.
    app_test::process_until([] { return true; });
  }

  test::WorkFolder scratch{"tumblewick-history"};
  platform::fake::FakeWindow window{app_test::qt_ui()};
  test::ScopedServices services{{&app_test::qt_ui(), &window}};
  // Held by pointer so that SetUp can fill the list before it exists and TearDown can end it
  // before the cleanup.
  std::unique_ptr<app::StepHistory> history;
};

// The change to make and the x values it should leave, starting from 10, 20, 30.
struct ChangeCase {
  const char* name;
  std::function<void()> change;
  std::vector<std::int64_t> after;
};

class EveryChange : public StepHistoryTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(EveryChange, GoesBackAndComesAgainWithTheWorkingFile) {
  const auto& c = GetParam();
  c.change();
  settle();
  // Stops if the change itself went wrong, since undo and redo would then be judged against the
  // wrong list.
  ASSERT_EQ(xs(), c.after);

  history->undo();
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{10, 20, 30}));
  EXPECT_EQ(file_xs(), (std::vector<std::int64_t>{10, 20, 30}));
  // The fake window keeps the rows it was last given, so this shows that undo also redrew the
  // list.
  EXPECT_EQ(window.state().rows.size(), 3u);

  history->redo();
  EXPECT_EQ(xs(), c.after);
  EXPECT_EQ(file_xs(), c.after);
  EXPECT_EQ(window.state().rows.size(), c.after.size());
}

// Goes through the window service, where the delete finds its selection. Rows count from 0, so row
// 1 of 10, 20, 30 is the step 20.
void select(int row) { platform::window().select_row(row); }

INSTANTIATE_TEST_SUITE_P(
    Table, EveryChange,
    testing::Values(ChangeCase{"Delete",
                               [] {
                                 select(1);
                                 steps::delete_selected_click();
                               },
                               {10, 30}},
                    ChangeCase{"Edit",
                               [] {
                                 // Edits the step object itself, found by its place in the list.
                                 // Of the new texts, only the 99 for x shows up in the expected
                                 // values.
                                 steps::save_edit(steps::current_list()->at(0), false,
                                                  {"99", "1", "2", "Right Click"});
                               },
                               {99, 20, 30}},
                    ChangeCase{"DragSwap",
                               [] {
                                 // Trades the two ends and leaves the middle: 10, 20, 30 becomes
                                 // 30, 20, 10.
                                 steps::swap_steps(0, 2);
                                 steps::refresh_step_list();
                               },
                               {30, 20, 10}},
                    ChangeCase{"AddedPick",
                               [] {
                                 steps::append_step(point(40));
                                 steps::refresh_step_list();
                               },
                               {10, 20, 30, 40}},
                    ChangeCase{"Load",
                               [] {
                                 // Swaps in a different list with one step, so undo has to bring
                                 // back a whole list and not just reverse an edit.
                                 auto loaded = std::make_shared<steps::StepList>();
                                 loaded->push_back(point(7));
                                 steps::replace_list(loaded);
                                 steps::refresh_step_list();
                               },
                               {7}},
                    // The list emptied at the start and the steps recorded come back as
                    // one change: the script the recording replaced returns in one undo.
                    ChangeCase{"Recording",
                               [] {
                                 // While this flag is set, the emptied list and the list with one
                                 // step must not become undo steps. Otherwise one undo from 1, 2
                                 // would stop at 1 or at nothing instead of reaching 10, 20, 30.
                                 steps::is_recording = true;
                                 steps::replace_list(std::make_shared<steps::StepList>());
                                 steps::append_step(point(1));
                                 steps::refresh_step_list();
                                 steps::append_step(point(2));
                                 steps::refresh_step_list();
                                 steps::is_recording = false;
                                 // The last refresh came while the flag was still set, so the
                                 // finished recording is announced once more after it is cleared.
                                 steps::note_list_change();
                               },
                               {1, 2}}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// Steps 40 and 50 are added and settled separately, so they take two undos. One redo then brings
// 40 back while 50 still waits to be redone; adding 60 discards it, and the list ends as 10, 20,
// 30, 40, 60.
TEST_F(StepHistoryTest, UndoesOneChangeAtATimeAndANewChangeDropsTheRedo) {
  steps::append_step(point(40));
  steps::refresh_step_list();
  settle();
  steps::append_step(point(50));
  steps::refresh_step_list();
  settle();
  history->undo();
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{10, 20, 30, 40}));
  history->undo();
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{10, 20, 30}));
  history->undo();  // nothing further back
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{10, 20, 30}));
  // An undo with nothing left reports through the status line and changes nothing, unlike the busy
  // case, which raises a warning.
  EXPECT_EQ(window.state().status, "Nothing to undo.");
  history->redo();
  steps::append_step(point(60));
  steps::refresh_step_list();
  settle();
  history->redo();
  EXPECT_EQ(window.state().status, "Nothing to redo.");
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{10, 20, 30, 40, 60}));
}

struct BusyCase {
  const char* name;
  bool recording;
  bool playing;
};

class HistoryWhileBusy : public StepHistoryTest, public testing::WithParamInterface<BusyCase> {};

TEST_P(HistoryWhileBusy, IsRefusedAndLeavesTheListAlone) {
  steps::append_step(point(40));
  steps::refresh_step_list();
  settle();
  // The flags are set directly, without a real recording or playback, and after the change has
  // settled, so there is something to undo when the refusal comes.
  steps::is_recording = GetParam().recording;
  steps::is_playing = GetParam().playing;
  history->undo();
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{10, 20, 30, 40}));
  steps::is_recording = false;
  steps::is_playing = false;
  const auto warnings = window.state().warnings;
  // Exactly one: the refused undo warns once.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].first, "Busy");
  // Once the run is over the same undo goes through.
  history->undo();
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{10, 20, 30}));
}

// One flag at a time, which shows that either is enough to refuse the undo.
INSTANTIATE_TEST_SUITE_P(Table, HistoryWhileBusy,
                         testing::Values(BusyCase{"Recording", true, false},
                                         BusyCase{"Playing", false, true}),
                         [](const testing::TestParamInfo<BusyCase>& info) {
                           return info.param.name;
                         });

// The real window: Delete on the list, then the window's Ctrl+Z.
TEST(StepHistoryWindow, DeleteThenCtrlZBringsTheStepBackIntoTheFile) {
  // No StepHistory is created here; the undo has to come from the one that the program's own
  // window sets up.
  test::WorkFolder scratch{"tumblewick-history-window"};
  app::MainWindow window;
  app::QtWindow ops{window, app_test::qt_ui()};
  test::ScopedServices services{{&app_test::qt_ui(), &ops}};
  window.show();
  ASSERT_TRUE(app_test::process_until([&] { return window.isVisible(); }));
  auto list = std::make_shared<steps::StepList>();
  for (std::int64_t x : {10, 20, 30}) list->push_back(point(x));
  steps::replace_list(list);
  steps::refresh_step_list();
  // Lets the list of three be noted before the delete, so that the delete is a change of its own.
  app_test::process_until([] { return true; });

  auto* view = widgets(window).step_list;
  ops.select_row(1);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // Sent straight to the view, so it does not depend on which widget has the keyboard focus.
  QApplication::sendEvent(view, &del);
  // The delete writes the working file at once, before the event loop runs again.
  ASSERT_EQ(file_xs(), (std::vector<std::int64_t>{10, 30}));
  app_test::process_until([] { return true; });

  // The window's own Ctrl+Z.
  QShortcut* undo = nullptr;
  for (auto* shortcut : window.findChildren<QShortcut*>())
    if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_Z)) undo = shortcut;
  ASSERT_NE(undo, nullptr);
  // Emitting the signal takes the place of the key press, which would reach the shortcut only in
  // an active window, and a test run cannot count on having one.
  emit undo->activated();
  EXPECT_EQ(xs(), (std::vector<std::int64_t>{10, 20, 30}));
  EXPECT_EQ(file_xs(), (std::vector<std::int64_t>{10, 20, 30}));
  EXPECT_EQ(view->row_count(), 3);
  // The shared list outlives this test, and there is no fixture to empty it.
  steps::replace_list(std::make_shared<steps::StepList>());
}

}  // namespace
