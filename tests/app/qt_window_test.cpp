/*
 * Drives the real main window through QtWindow, the set of operations that the rest of the program
 * uses on it, and then checks the widgets themselves. The tests cover the step list's scrolling
 * and selection, calls from worker threads, message boxes and notices, the edit dialog and the
 * overlay. The fixture puts the operations into the services, so that refreshing the step list
 * reaches this window. Tests that wait on a worker let the event loop run before joining it,
 * because operations that return a value need the UI thread to answer.
 */
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "app/edit_dialog.h"
#include "app/main_window.h"
#include "app/overlay.h"
#include "app/qt_window.h"
#include "app/step_list_view.h"
#include "main_window_access.h"
#include "platform/services.h"
#include "qt_environment.h"
#include "steps/step_list.h"
#include "support/scoped_services.h"

namespace {

std::vector<std::string> numbered_rows(int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) rows.push_back("row " + std::to_string(i));
  return rows;
}

// Order of the members matters: the operations refer to the window, and the services point to the
// operations. They are destroyed in reverse, so the services are taken back before what they point
// to goes away.
class QtWindowTest : public testing::Test {
protected:
  void SetUp() override {
    window.show();
    ASSERT_TRUE(app_test::process_until([&] { return window.isVisible(); }));
  }
  // The step list outlives the window, so a test that fills it must not pass its steps on to the
  // next.
  void TearDown() override { steps::replace_list(std::make_shared<steps::StepList>()); }

  app::MainWindow window;
  app::QtWindow ops{window, app_test::qt_ui()};

private:
  test::ScopedServices services_{{&app_test::qt_ui(), &ops}};
};

// The fraction is the top row divided by the number of rows. With 100 rows, 0.25 puts row 25 on
// top; 0.95 asks for row 95 but stops at 88, the last top row that still fills the view, and so
// reads back as 0.88. A negative fraction stops at 0.
TEST_F(QtWindowTest, ScrollFractionRoundTripsThroughTheTopRow) {
  ops.append_rows(numbered_rows(100));
  ASSERT_EQ(ops.row_count(), 100);
  // 12 rows fit: the last page starts at row 88.
  const std::pair<double, double> cases[] = {{0.0, 0.0},   {0.25, 0.25}, {0.5, 0.5}, {0.88, 0.88},
                                             {0.95, 0.88}, {1.0, 0.88},  {-1.0, 0.0}};
  for (const auto& [asked, got] : cases) {
    ops.scroll_to_fraction(asked);
    EXPECT_DOUBLE_EQ(ops.scroll_fraction(), got) << asked;
    // Feeding the value back must not move the list, or a refresh that saves and restores the
    // fraction would creep by a row.
    ops.scroll_to_fraction(ops.scroll_fraction());
    EXPECT_DOUBLE_EQ(ops.scroll_fraction(), got) << "again " << asked;
  }
  ops.remove_all_rows();
  EXPECT_EQ(ops.row_count(), 0);
  // An empty list reads as 0 and not as a division by zero rows.
  EXPECT_DOUBLE_EQ(ops.scroll_fraction(), 0.0);
}

TEST_F(QtWindowTest, RefreshKeepsTheScrollFractionAndClearsTheSelection) {
  auto list = std::make_shared<steps::StepList>();
  for (int i = 0; i < 60; ++i) {
    auto step = std::make_shared<steps::ClickStep>();
    step->set("x", i);
    step->set("y", 2 * i);
    step->set("delay_before_this_click", 0.5);
    list->push_back(step);
  }
  steps::replace_list(list);
  steps::refresh_step_list();
  ASSERT_EQ(ops.row_count(), 60);
  // Row 30 of 60 comes to the top, well before the last possible top row of 48, so the value kept
  // below is not a result of clamping.
  ops.scroll_to_fraction(0.5);
  ops.select_row(31);
  ASSERT_EQ(ops.selected_rows(), std::vector<int>{31});

  steps::refresh_step_list();
  EXPECT_EQ(ops.row_count(), 60);
  EXPECT_DOUBLE_EQ(ops.scroll_fraction(), 0.5);
  EXPECT_TRUE(ops.selected_rows().empty());
  // Labels count from 1 while rows count from 0: row 30 holds x = 30 and y = 60 and is shown as
  // step 31.
  EXPECT_EQ(widgets(window).step_list->model()->index(30, 0).data().toString().toStdString(),
            "31. Left Click at (30, 60) - delay 0.5s");
}

// The height is divided by the row height and added to the top row, then held between the first
// and the last row in view. Without rows there is nothing to hold it to, and the answer is empty.
TEST_F(QtWindowTest, NearestRowIsTheBandUnderTheHeightClampedToTheRowsInView) {
  EXPECT_EQ(ops.nearest_row(10), std::nullopt);
  const int h = widgets(window).step_list->row_height();
  ops.append_rows(numbered_rows(5));
  // Height h - 1 is still in row 0 and h is the first pixel of row 1. Heights below the five rows,
  // such as 11 * h, give the last row, 4.
  const std::pair<int, int> few[] = {{-40, 0},       {0, 0},      {h - 1, 0}, {h, 1},
                                     {4 * h + 1, 4}, {11 * h, 4}, {1000, 4}};
  for (const auto& [y, row] : few) EXPECT_EQ(ops.nearest_row(y), row) << y;

  ops.append_rows(numbered_rows(45));  // 50 rows, scrolled to the middle
  // 0.4 of 50 rows puts row 20 on top, so rows 20 to 31 are in view: h + 1 falls in row 21, and 12
  // * h + 30, below the view, stays at 31 although row 32 exists.
  ops.scroll_to_fraction(0.4);
  const std::pair<int, int> scrolled[] = {
      {-5, 20}, {0, 20}, {h + 1, 21}, {12 * h - 1, 31}, {12 * h + 30, 31}};
  for (const auto& [y, row] : scrolled) EXPECT_EQ(ops.nearest_row(y), row) << y;
}

TEST_F(QtWindowTest, SelectAndSeeIgnoreRowsTheViewLacks) {
  ops.append_rows(numbered_rows(30));
  // Valid rows are 0 to 29, so these are one before the first, one past the last and one far out.
  for (int row : {-1, 30, 1000}) {
    ops.select_row(row);
    ops.see_row(row);
    EXPECT_TRUE(ops.selected_rows().empty()) << row;
    EXPECT_DOUBLE_EQ(ops.scroll_fraction(), 0.0) << row;
  }
  ops.see_row(25);
  // Scrolling goes just far enough: with 12 rows in view and row 25 at the bottom, the top row is
  // 25 - 11 = 14.
  EXPECT_DOUBLE_EQ(ops.scroll_fraction(), 14.0 / 30);  // row 25 is the last in view
  ops.select_row(3);
  // A second selection replaces the first instead of adding to it.
  ops.select_row(7);
  EXPECT_EQ(ops.selected_rows(), std::vector<int>{7});
  ops.clear_selection();
  EXPECT_TRUE(ops.selected_rows().empty());
}

TEST_F(QtWindowTest, OperationsFromAWorkerReachTheWidgets) {
  std::atomic<bool> done = false;
  std::string status;
  // Starts as true, so the false expected below can only have come from the window.
  bool deviation = true;
  std::thread worker([&] {
    ops.set_status("Recording...");
    ops.set_record_button_text("Stop Recording");
    ops.set_pick_area_button_enabled(false);
    ops.append_rows({"a", "b"});
    status = ops.status_text();
    deviation = ops.deviation_var();
    done = true;
  });
  // The worker waits for the answers of status_text and deviation_var, so the event loop has to
  // run before the join.
  ASSERT_TRUE(app_test::process_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(status, "Recording...");
  EXPECT_FALSE(deviation);
  EXPECT_EQ(widgets(window).record_button->text(), "Stop Recording");
  EXPECT_EQ(widgets(window).record_button->accessibleName(), "Stop Recording");
  EXPECT_FALSE(widgets(window).pick_area_button->isEnabled());
  EXPECT_TRUE(widgets(window).pick_button->isEnabled());
  EXPECT_EQ(widgets(window).step_list->row_count(), 2);
}

TEST_F(QtWindowTest, WarningFromAWorkerDoesNotWaitForTheBox) {
  std::atomic<bool> returned = false;
  std::thread worker([&] {
    ops.show_warning("Nothing to play", "Record or load some steps first.");
    returned = true;
  });
  worker.join();  // returns without the UI thread having run at all
  EXPECT_TRUE(returned);
  QMessageBox* box = nullptr;
  // The box runs its own loop; it is found and closed from a timer inside it.
  QTimer::singleShot(50, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QMessageBox*>(top); found && found->isVisible()) box = found;
    }
    if (box) {
      EXPECT_EQ(box->windowTitle(), "Nothing to play");
      EXPECT_EQ(box->text(), "Record or load some steps first.");
      EXPECT_TRUE(box->isModal());
      // Closing the box ends its own event loop; until then the processEvents call that opened it
      // does not return, and the wait below could not finish.
      box->button(QMessageBox::Ok)->click();
    }
  });
  app_test::process_until([&] { return box != nullptr; });
  EXPECT_NE(box, nullptr);
}

TEST_F(QtWindowTest, NoticesReuseOneQuietPopup) {
  // Remembered so that the popup can be shown to leave the keyboard focus where it was, even if
  // that is nowhere.
  QWidget* focused = QApplication::focusWidget();
  ops.show_notice("Could not write my_first_script.json: disk full");
  QLabel* first = ops.notice();
  ASSERT_NE(first, nullptr);
  ops.show_notice("Could not write my_first_script.json: read-only");
  EXPECT_EQ(ops.notice(), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->text(), "Could not write my_first_script.json: read-only");
  EXPECT_EQ(QApplication::focusWidget(), focused);
  // A notice must not block the program, so no visible top-level widget may be modal.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(top->isVisible() && top->isModal()) << top->objectName().toStdString();
  }
}

struct DialogCase {
  const char* name;
  platform::EditDialogContents contents;
  bool has_point_entries;
  const char* shown_action;
};

class EditDialogRows : public QtWindowTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(EditDialogRows, ShowTheStepAndHandItsValuesToSave) {
  std::vector<platform::EditDialogValues> saved;
  // The handler reads this by reference at every Save, so one dialog can be refused twice and then
  // accepted.
  bool accept = false;
  ops.open_edit_dialog(GetParam().contents, [&](const platform::EditDialogValues& values) {
    saved.push_back(values);
    return platform::EditSaveResult{accept, platform::EditField::none};
  });
  auto dialogs = window.findChildren<app::EditDialog*>();
  ASSERT_EQ(dialogs.size(), 1);
  app::EditDialog* dialog = dialogs.front();
  EXPECT_EQ(dialog->windowTitle(), "Edit step");
  EXPECT_EQ(dialog->size(), QSize(280, 340));
  EXPECT_FALSE(dialog->isModal());
  // The default light colours reach the dialog's children, not the window's
  // dark green ones.
  const QPalette plain = dialog->style()->standardPalette();
  EXPECT_EQ(dialog->palette().color(QPalette::Window), plain.color(QPalette::Window));
  for (auto* label : dialog->findChildren<QLabel*>()) {
    EXPECT_EQ(label->palette().color(QPalette::WindowText), plain.color(QPalette::WindowText))
        << label->text().toStdString();
  }
  EXPECT_EQ(dialog->delay_entry->palette().color(QPalette::Base), plain.color(QPalette::Base));
  // The entry pointers are null for an area step, which shows its area label in place of the two
  // coordinates.
  EXPECT_EQ(dialog->x_entry != nullptr, GetParam().has_point_entries);
  EXPECT_EQ(dialog->y_entry != nullptr, GetParam().has_point_entries);
  EXPECT_EQ(dialog->findChild<QLabel*>("area_label") != nullptr, GetParam().contents.is_area);
  EXPECT_EQ(dialog->delay_entry->text().toStdString(), GetParam().contents.delay_text);
  EXPECT_EQ(dialog->action_dropdown->currentText(), GetParam().shown_action);
  // Every action type is offered, the seven old ones first in their order.
  ASSERT_EQ(dialog->action_dropdown->count(), static_cast<int>(steps::ACTION_TYPES.size()));
  for (int i = 0; i < dialog->action_dropdown->count(); ++i) {
    EXPECT_EQ(dialog->action_dropdown->itemText(i).toStdString(), steps::ACTION_TYPES[i]);
  }

  dialog->delay_entry->setText("2");
  // The values reach the handler as text, with the new delay in them, and the refusal keeps the
  // dialog open for another try.
  dialog->press_save();  // refused: stays open
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0].delay_text, "2");
  EXPECT_EQ(saved[0].action_text, GetParam().shown_action);
  if (GetParam().has_point_entries) {
    EXPECT_EQ(saved[0].x_text, GetParam().contents.x_text);
  }
  EXPECT_TRUE(dialog->isVisible());

  // Index 2 is "Double Click" in the list of action types; this Save goes through the button,
  // where the others call press_save.
  dialog->action_dropdown->setCurrentIndex(2);
  dialog->findChild<QPushButton*>("save_button")->click();
  ASSERT_EQ(saved.size(), 2);
  EXPECT_EQ(saved[1].action_text, "Double Click");
  accept = true;
  dialog->press_save();
  EXPECT_FALSE(dialog->isVisible());
}

// The keyboard in the edit dialog: Enter saves, Escape cancels, and a refused
// Save brings the named entry back under the cursor.
struct DialogKeyCase {
  const char* name;
  Qt::Key key;
  // Also decides the handler's answer: none accepts the Save, while a field refuses it and names
  // the entry that should get the focus.
  platform::EditField refused;  // none: the handler accepts
  int saves;
  bool stays_open;
  // Null where the dialog closes, since there is no focus left to check.
  const char* focused;  // object name of the entry with the focus after
};

class EditDialogKeys : public QtWindowTest, public testing::WithParamInterface<DialogKeyCase> {};

TEST_P(EditDialogKeys, EnterSavesEscapeCancelsAndARefusalFocusesTheEntry) {
  const auto& c = GetParam();
  int saves = 0;
  platform::EditDialogContents contents;
  contents.x_text = "1";
  contents.y_text = "2";
  contents.delay_text = "0.5";
  contents.action_preset = "Left Click";
  ops.open_edit_dialog(contents, [&](const platform::EditDialogValues&) {
    ++saves;
    return platform::EditSaveResult{c.refused == platform::EditField::none, c.refused};
  });
  auto* dialog = window.findChild<app::EditDialog*>();
  ASSERT_NE(dialog, nullptr);
  // The focus starts in the x entry, which no case expects at the end, so finding it in the delay
  // or y entry proves that the refusal moved it.
  dialog->x_entry->setFocus();
  // Sent to the entry; what it does not use goes on to the dialog, as a
  // typed key does.
  QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
  QApplication::sendEvent(dialog->x_entry, &press);
  QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
  QApplication::sendEvent(dialog->x_entry, &release);
  EXPECT_EQ(saves, c.saves);
  EXPECT_EQ(dialog->isVisible(), c.stays_open);
  if (c.focused) {
    ASSERT_NE(dialog->focusWidget(), nullptr);
    EXPECT_EQ(dialog->focusWidget()->objectName(), c.focused);
  }
  if (c.stays_open) dialog->close();
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditDialogKeys,
    testing::Values(
        DialogKeyCase{"EnterSaves", Qt::Key_Return, platform::EditField::none, 1, false, nullptr},
        DialogKeyCase{"KeypadEnterSaves", Qt::Key_Enter, platform::EditField::none, 1, false,
                      nullptr},
        DialogKeyCase{"EscapeCancels", Qt::Key_Escape, platform::EditField::none, 0, false,
                      nullptr},
        DialogKeyCase{"RefusedDelay", Qt::Key_Return, platform::EditField::delay, 1, true,
                      "delay_entry"},
        DialogKeyCase{"RefusedY", Qt::Key_Return, platform::EditField::y, 1, true, "y_entry"}),
    [](const testing::TestParamInfo<DialogKeyCase>& info) { return info.param.name; });

TEST_F(QtWindowTest, EditDialogHasSaveAndCancel) {
  ops.open_edit_dialog({}, [](const platform::EditDialogValues&) {
    return platform::EditSaveResult{true, platform::EditField::none};
  });
  auto* dialog = window.findChild<app::EditDialog*>();
  ASSERT_NE(dialog, nullptr);
  auto* save = dialog->findChild<QPushButton*>("save_button");
  auto* cancel = dialog->findChild<QPushButton*>("cancel_button");
  ASSERT_TRUE(save && cancel);
  EXPECT_EQ(save->text(), "Save");
  EXPECT_EQ(cancel->text(), "Cancel");
  // Being the default button is what lets Enter in an entry trigger Save.
  EXPECT_TRUE(save->isDefault());
  cancel->click();
  EXPECT_FALSE(dialog->isVisible());
}

// A step with a single point. The negative y is a valid coordinate on a screen placed above the
// main one, and the dialog must hand such text on.
platform::EditDialogContents point_contents(std::string action) {
  platform::EditDialogContents contents;
  contents.x_text = "640";
  contents.y_text = "-12";
  contents.delay_text = "0.5";
  contents.action_preset = std::move(action);
  return contents;
}

// A step without coordinates: x_text and y_text stay empty and the area text stands in for them.
// The delay "inf" shows that the entry displays the text it is given.
platform::EditDialogContents area_contents() {
  platform::EditDialogContents contents;
  contents.is_area = true;
  contents.area_text = "Random area:\n(1, 2) to (30, 40)\n(delete and re-pick to change the area)";
  contents.delay_text = "inf";
  contents.action_preset = "Ctrl Click";
  return contents;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EditDialogRows,
    testing::Values(DialogCase{"point", point_contents("Right Click"), true, "Right Click"},
                    DialogCase{"unknown_action", point_contents("Triple Click"), true,
                               "Triple Click"},
                    DialogCase{"area", area_contents(), false, "Ctrl Click"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtWindowTest, SeveralEditDialogsStayOpenTogether) {
  // The dialogs are not modal, so each call returns with its dialog still open, and the window
  // stays usable beside them.
  for (int i = 0; i < 3; ++i)
    ops.open_edit_dialog(point_contents("Left Click"), [](auto&) {
      return platform::EditSaveResult{true, platform::EditField::none};
    });
  int open = 0;
  for (auto* dialog : window.findChildren<app::EditDialog*>()) open += dialog->isVisible();
  EXPECT_EQ(open, 3);
  EXPECT_TRUE(window.isEnabled());
}

TEST_F(QtWindowTest, OverlayCoversTheScreenAndDrawsBandsWhereTheListenerSaysFromAWorker) {
  ops.open_overlay();
  app::Overlay* overlay = ops.overlay();
  ASSERT_NE(overlay, nullptr);
  // The virtual geometry spans the screens of the whole desktop, so the overlay is not confined to
  // the primary one.
  EXPECT_EQ(overlay->geometry(), QGuiApplication::primaryScreen()->virtualGeometry());
  EXPECT_TRUE(overlay->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(overlay->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(overlay->cursor().shape(), Qt::CrossCursor);

  // -1 stands for "not set yet". The worker stores second last, so once it is 0 or more the calls
  // before it have finished too.
  std::atomic<int> first = -1, second = -1;
  std::thread worker([&] {
    first = ops.overlay_add_rect(100, 200);
    ops.overlay_move_rect(first, 100, 200, 40, 260);  // dragged up-left of the press
    second = ops.overlay_add_rect(5, 5);
  });
  ASSERT_TRUE(app_test::process_until([&] { return second.load() >= 0; }));
  worker.join();
  EXPECT_NE(first.load(), second.load());
  const qreal ratio = overlay->devicePixelRatioF();
  const QPoint origin = overlay->geometry().topLeft();
  // The listener reports device pixels, while the overlay draws in logical pixels from its own
  // corner. At a ratio of 2 and an origin of (0, 0), the point (100, 200) becomes (50, 100).
  auto local = [&](int x, int y) { return QPoint(qRound(x / ratio), qRound(y / ratio)) - origin; };
  // The press at (100, 200) and the pointer at (40, 260) are opposite corners in mixed order. The
  // band must be put in order, with its left edge at 40 and its right at 100, or it would have a
  // negative width.
  EXPECT_EQ(overlay->band_rect(first), QRect(local(40, 200), local(100, 260)));
  EXPECT_EQ(overlay->band_rect(second), QRect(local(5, 5), local(5, 5)));

  // A QPointer turns null when its object is deleted. The window forgets the overlay at once, but
  // the deletion may need the event loop, hence the wait.
  QPointer<app::Overlay> watch = overlay;
  ops.close_overlay();
  EXPECT_EQ(ops.overlay(), nullptr);
  EXPECT_TRUE(app_test::process_until([&] { return watch.isNull(); }));
  // A late motion after the close reaches nothing.
  ops.overlay_move_rect(first, 0, 0, 1, 1);
  // Without an overlay there is no band to number, and -1 says so.
  EXPECT_EQ(ops.overlay_add_rect(1, 1), -1);
}

// The edit dialog shows the entries that the chosen action uses, filled with
// the step's members, and hands each one to Save.
struct ActionRowsCase {
  const char* action;
  // The entries missing from this list must be hidden for the action, not merely left unchecked.
  std::vector<const char*> shown;  // entries beyond the delay
};

class EditDialogActionRows : public QtWindowTest,
                             public testing::WithParamInterface<ActionRowsCase> {};

// Fills the contents for every kind of action at once, then switches the dropdown. What is visible
// must follow the action now chosen, while Save must still hand over the values of the hidden
// entries.
TEST_P(EditDialogActionRows, ShowOnlyTheEntriesOfTheChosenAction) {
  const auto& c = GetParam();
  platform::EditDialogContents contents;
  contents.x_text = "5";
  contents.y_text = "6";
  contents.delay_text = "0.5";
  contents.action_preset = "Left Click";
  contents.amount_text = "3";
  contents.hold_text = "1.5";
  contents.to_x_text = "70";
  contents.to_y_text = "80";
  contents.keys_text = "Ctrl+S";
  contents.text = "Grüße";
  std::vector<platform::EditDialogValues> saved;
  ops.open_edit_dialog(contents, [&](const platform::EditDialogValues& values) {
    saved.push_back(values);
    return platform::EditSaveResult{true, platform::EditField::none};
  });
  auto* dialog = window.findChild<app::EditDialog*>();
  ASSERT_NE(dialog, nullptr);
  // A child counts as visible only while its dialog is, so a hidden dialog would make the check
  // below fail for the entries that should be seen.
  dialog->show();
  // Chosen after the dialog opened, as the user chooses it.
  const int at = dialog->action_dropdown->findData(QString(c.action));
  ASSERT_GE(at, 0) << c.action;
  dialog->action_dropdown->setCurrentIndex(at);
  const std::vector<const char*> all = {"x_entry",      "y_entry",    "at_pointer_checkbox",
                                        "amount_entry", "hold_entry", "to_x_entry",
                                        "to_y_entry",   "keys_entry", "text_entry"};
  for (const char* name : all) {
    auto* widget = dialog->findChild<QWidget*>(name);
    // The entries exist for every action and are merely hidden, so a missing one is a failure even
    // where it should not be seen.
    ASSERT_NE(widget, nullptr) << name;
    // Compares the text, since two equal string literals need not share an address.
    const bool expected = std::find_if(c.shown.begin(), c.shown.end(), [&](const char* shown) {
                            return std::string(shown) == name;
                          }) != c.shown.end();
    EXPECT_EQ(widget->isVisible(), expected) << c.action << ": " << name;
  }
  // Changed even where the entry is hidden: with "Key" chosen, the new text and the untouched
  // amount "3" must both arrive.
  dialog->text_entry->setText("€5");
  dialog->press_save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].action_text, c.action);
  EXPECT_EQ(saved[0].amount_text, "3");
  EXPECT_EQ(saved[0].hold_text, "1.5");
  EXPECT_EQ(saved[0].to_x_text, "70");
  EXPECT_EQ(saved[0].to_y_text, "80");
  EXPECT_EQ(saved[0].keys_text, "Ctrl+S");
  EXPECT_EQ(saved[0].text, "€5");
}

// Shift Drag uses the hold and the target besides the point, while Key and Type have no point and
// hide the coordinates. Without a naming function the cases are numbered 0 to 5, so the messages
// above name the action.
INSTANTIATE_TEST_SUITE_P(
    Table, EditDialogActionRows,
    testing::Values(ActionRowsCase{"Left Click",
                                   {"x_entry", "y_entry", "at_pointer_checkbox", "hold_entry"}},
                    ActionRowsCase{"Double Click", {"x_entry", "y_entry", "at_pointer_checkbox"}},
                    ActionRowsCase{"Scroll Down",
                                   {"x_entry", "y_entry", "at_pointer_checkbox", "amount_entry"}},
                    ActionRowsCase{"Shift Drag",
                                   {"x_entry", "y_entry", "at_pointer_checkbox", "hold_entry",
                                    "to_x_entry", "to_y_entry"}},
                    ActionRowsCase{"Key", {"keys_entry"}}, ActionRowsCase{"Type", {"text_entry"}}));

}  // namespace
