/*
 * Runs the delete, edit and drag handlers of the step list against a fake window and checks what
 * they leave behind. A test puts steps in the current list with show() or show_letters(), picks a
 * row with select(), and calls a handler through on_ui(). The results are then read from the step
 * list, the window's state and the working file. Open dialogs are addressed by the order in which
 * they were opened, counting from 0. Writes to disk pass through a counter that SetUp resets, so a
 * test can tell a save that happened from one that did not, even when the file's content is the
 * same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "steps/file_io.h"
#include "steps/json_read.h"
#include "steps/json_write.h"
#include "steps_fixture.h"

namespace {

using platform::EditDialogValues;
using steps::Value;
using steps_test::area_step;
using steps_test::point_step;

// Atomic because the handlers that lead to a write run on the UI thread while the test body reads
// the count on its own thread.
std::atomic<int> writes{0};
// Passes the data on to the real write and returns its result, so the working file still appears
// on disk and can be compared. The signature has to stay that of ::write, since both are stored in
// the same function pointer.
ssize_t counting_write(int fd, const void* data, std::size_t size) {
  ++writes;
  return ::write(fd, data, size);
}

class StepEditing : public steps_test::StepsFixture {
protected:
  void SetUp() override {
    StepsFixture::SetUp();
    writes = 0;
    // The pointer is global to the program, so TearDown has to put ::write back, or later tests in
    // the same binary would go on counting here.
    steps::detail::write_function = &counting_write;
  }
  void TearDown() override {
    steps::detail::write_function = &::write;
    StepsFixture::TearDown();
  }

  // Steps named by their x, in list order.
  std::string order() {
    // Turns the list into a string that is easy to compare: steps with x 66 and 65 read as "BA".
    // It needs an x on the steps in the list, and the x has to fit in a char, which is why edits
    // in these tests type values such as "66" and "67".
    std::string names;
    steps::with_list([&](steps::StepList& list) {
      for (const auto& step : list) names += static_cast<char>(step->find("x")->as_int());
    });
    return names;
  }
  // The reverse of order(): "AB" becomes two point steps with x 65 and 66, y 0 and delay 0.5,
  // already shown as rows.
  void show_letters(const std::string& letters) {
    steps::StepList list;
    for (char c : letters) list.push_back(point_step(c, 0, 0.5));
    show(list);
  }
  // Rows count from 0 here, while the numbers in row texts and status messages start at 1, so
  // select(2) is "step 3".
  void select(int row) {
    window_.update([row](auto& s) { s.selected = row; });
  }
  // The 7 lands inside the row and not on its edge: row 2 gives 47, and 47 / 20 is 2 again. Rows
  // outside the list work too, for a pointer above or below it: row -40 gives -793.
  static int row_y(int row) { return row * 20 + 7; }  // the fake window's rows are 20 px high
};

// Both handlers run before the state is read, so the two warnings collected are one from each
// click. No working file may exist, which shows that neither click saved.
TEST_F(StepEditing, WithNothingSelectedWarnsAndChangesNothing) {
  show_letters("AB");
  on_ui([] { steps::delete_selected_click(); });
  on_ui([] { steps::edit_selected_click(); });
  const auto state = window_.state();
  ASSERT_EQ(state.warnings.size(), 2u);
  for (const auto& warning : state.warnings) {
    EXPECT_EQ(warning, std::make_pair(std::string("Nothing selected"),
                                      std::string("Click a step in the list first.")));
  }
  EXPECT_EQ(order(), "AB");
  EXPECT_EQ(state.rows.size(), 2u);
  EXPECT_EQ(state.status, "Ready.");
  EXPECT_EQ(window_.edit_dialog_count(), 0u);
  EXPECT_FALSE(working_file_exists());
}

// Row 2 is the third step, so the message says 3 and counts the 2 steps left. The selection has to
// be gone afterwards, otherwise a second click would delete the step that moved into the row.
TEST_F(StepEditing, DeleteRemovesTheSelectedStepAndSaves) {
  show_letters("ABC");
  select(2);
  on_ui([] { steps::delete_selected_click(); });
  EXPECT_EQ(order(), "AB");
  EXPECT_EQ(window_.state().status, "Deleted step 3. 2 steps remain.");
  EXPECT_EQ(window_.state().rows.size(), 2u);
  EXPECT_FALSE(window_.state().selected);
  EXPECT_EQ(working_file(), steps::write_script(*steps::current_list()));

  // Deleting the last step left still saves: the file from the first half is overwritten with an
  // empty JSON list, not removed or left with the old steps.
  show_letters("A");
  select(0);
  on_ui([] { steps::delete_selected_click(); });
  EXPECT_EQ(window_.state().status, "Deleted step 1. 0 steps remain.");
  EXPECT_EQ(working_file(), "[]");
}

// Opens one dialog per row and leaves all three open, so dialog 0 belongs to the point step, 1 to
// the area step and 2 to the one read from JSON.
TEST_F(StepEditing, DialogOpensWithTheStepsValues) {
  show({point_step(812, 440, 1.25, "Shift Click"), area_step(100, 200, 300, 400, 2.0)});
  // Read from JSON because point_step() takes its delay as a double. Here the delay is the integer
  // 2, and the dialog has to show "2", where the area step's 2.0 shows "2.0". An action such as
  // "Hover" is likewise kept as the step has it.
  auto loaded = std::make_shared<steps::ClickStep>(
      steps::read_json(R"({"x": 5, "y": 6, "delay_before_this_click": 2, "action_type": "Hover"})")
          .value.as_object());
  steps::append_step(loaded);
  // Row 2 has to be in the view before the loop selects it.
  on_ui([] { steps::refresh_step_list(); });
  for (int row : {0, 1, 2}) {
    select(row);
    on_ui([] { steps::edit_selected_click(); });
  }
  ASSERT_EQ(window_.edit_dialog_count(), 3u);
  const auto point = window_.edit_dialog_contents(0);
  EXPECT_FALSE(point.is_area);
  EXPECT_EQ(point.x_text, "812");
  EXPECT_EQ(point.y_text, "440");
  EXPECT_EQ(point.delay_text, "1.25");
  EXPECT_EQ(point.action_preset, "Shift Click");
  const auto area = window_.edit_dialog_contents(1);
  EXPECT_TRUE(area.is_area);
  EXPECT_EQ(area.area_text,
            "Random area:\n(100, 200) to (300, 400)\n(delete and re-pick to change the area)");
  EXPECT_EQ(area.delay_text, "2.0");
  const auto hand_made = window_.edit_dialog_contents(2);
  EXPECT_EQ(hand_made.delay_text, "2");
  EXPECT_EQ(hand_made.action_preset, "Hover");
}

// One Save that must be refused: the entries typed, whether the step is an area step, the
// warning's text, and the field the dialog has to mark as wrong.
struct RefusedEntry {
  EditDialogValues values;
  bool area;
  const char* message;
  platform::EditField wrong;
};

constexpr auto X = platform::EditField::x;
constexpr auto Y = platform::EditField::y;
constexpr auto DELAY = platform::EditField::delay;

class EditRefused : public StepEditing, public testing::WithParamInterface<RefusedEntry> {};

// A refused Save returns false, gives one warning, marks the field, and leaves step and file
// untouched. The dialog has to survive, so the same dialog 0 accepts good values at the end.
TEST_P(EditRefused, WarnsAndKeepsTheDialogAndTheStep) {
  show({GetParam().area ? area_step(0, 0, 10, 10, 0.5) : point_step(1, 2, 0.5)});
  // Kept as text, because the list holds pointers to steps: comparing pointers would miss a member
  // changed inside a step.
  const std::string before = steps::write_script(*steps::current_list());
  select(0);
  on_ui([] { steps::edit_selected_click(); });
  EXPECT_FALSE(window_.press_save(0, GetParam().values));
  const auto state = window_.state();
  ASSERT_EQ(state.warnings.size(), 1u);
  EXPECT_EQ(state.warnings[0],
            std::make_pair(std::string("Invalid number"), std::string(GetParam().message)));
  EXPECT_EQ(window_.edit_dialog_wrong_field(0), GetParam().wrong);
  EXPECT_EQ(steps::write_script(*steps::current_list()), before);
  EXPECT_FALSE(working_file_exists());
  // Still open: a corrected Save goes through.
  EXPECT_TRUE(window_.press_save(0, {"3", "4", "1", "Left Click"}));
}

// Whole numbers must fit in 64 signed bits: 9223372036854775808 is one above the largest, so it is
// refused like "12.5" or an empty entry. The last case is an area step, where the empty X and Y
// are not looked at and the delay is the first wrong entry.
INSTANTIATE_TEST_SUITE_P(
    Table, EditRefused,
    testing::Values(
        RefusedEntry{{"12.5", "4", "1", "Left Click"}, false, "X must be a whole number.", X},
        RefusedEntry{{"1", "", "1", "Left Click"}, false, "Y must be a whole number.", Y},
        RefusedEntry{{"1", "2", "soon", "Left Click"}, false, "Delay must be a number.", DELAY},
        RefusedEntry{
            {"9223372036854775808", "2", "1", "Left Click"}, false, "X must be a whole number.", X},
        // The first wrong entry from the top is the one named.
        RefusedEntry{{"a", "b", "c", "Left Click"}, false, "X must be a whole number.", X},
        RefusedEntry{{"", "", "abc", "Left Click"}, true, "Delay must be a number.", DELAY}));

// Members keep their places when Save changes them, and members it does not know, here "note",
// stay. The step has no action, so the dialog offers "Left Click" and Save adds it at the end.
// Blanks around a number are dropped (" 12 " becomes 12), the smallest 64-bit number is accepted,
// and the integer delay 2 comes back as 2.0.
TEST_F(StepEditing, SaveSetsMembersInPlaceAndAddsAMissingActionLast) {
  auto step = std::make_shared<steps::ClickStep>(
      steps::read_json(R"({"delay_before_this_click": 2, "note": 1, "y": 20, "x": 10})")
          .value.as_object());
  show({step, point_step(7, 7, 0.5)});
  select(0);
  on_ui([] { steps::edit_selected_click(); });
  EXPECT_EQ(window_.edit_dialog_contents(0).action_preset, "Left Click");
  EXPECT_TRUE(window_.press_save(0, {" 12 ", "-9223372036854775808", "2", "Left Click"}));
  // Read through the test's own pointer: Save has to change the step object itself, not put a new
  // one in the list.
  EXPECT_EQ(steps::write_json(Value(*step)),
            "{\n  \"delay_before_this_click\": 2.0,\n  \"note\": 1,\n"
            "  \"y\": -9223372036854775808,\n  \"x\": 12,\n  \"action_type\": \"Left Click\"\n}");
  const auto state = window_.state();
  EXPECT_EQ(state.rows[0], "1. Left Click at (12, -9223372036854775808) - delay 2.0s");
  EXPECT_EQ(state.status, "Ready.");
  EXPECT_EQ(working_file(), steps::write_script(*steps::current_list()));
}

// In an area step, Save changes the action and the delay and ignores the empty X and Y. The x
// stays the centre, (-3 + 0) >> 1 = -2. "inf" counts as a number for the delay, and the row puts
// its "s" right after it, giving "infs".
TEST_F(StepEditing, AreaSaveLeavesTheAreaAndCentre) {
  show({area_step(-3, 0, 0, 1, 0.5)});
  const std::string area_before = steps::write_json(*steps::current_list()->front()->find("area"));
  select(0);
  on_ui([] { steps::edit_selected_click(); });
  EXPECT_TRUE(window_.press_save(0, {"", "", "inf", "Double Click"}));
  const auto& step = *steps::current_list()->front();
  EXPECT_EQ(steps::write_json(*step.find("area")), area_before);
  EXPECT_EQ(step.find("x")->as_int(), -2);
  EXPECT_EQ(window_.state().rows[0], "1. Double Click in area (-3, 0)-(0, 1) - delay infs");
}

// A dialog keeps hold of the step it was opened on, whatever happens to the row meanwhile. B has x
// 66. Dialog 1 saves 66, so it is still B, then dialog 0 saves 67 over it, which order() reads as
// C.
TEST_F(StepEditing, DialogsHoldTheirStepNotItsPosition) {
  show_letters("AB");
  select(1);
  on_ui([] { steps::edit_selected_click(); });
  on_ui([] { steps::edit_selected_click(); });
  // Two dialogs on B: the later Save wins.
  EXPECT_TRUE(window_.press_save(1, {"66", "1", "1", "Alt Click"}));
  EXPECT_TRUE(window_.press_save(0, {"67", "2", "3", "Right Click"}));
  EXPECT_EQ(order(), "AC");
  EXPECT_EQ(window_.state().rows[1], "2. Right Click at (67, 2) - delay 3.0s");

  // A dialog whose step was deleted meanwhile: Save closes it and changes no
  // step of the list, though the view and the working file are redone.
  select(0);
  // This is dialog 2, since the two closed ones keep their numbers. It is opened on A, which is
  // then deleted and leaves "C".
  on_ui([] { steps::edit_selected_click(); });
  select(0);
  on_ui([] { steps::delete_selected_click(); });
  const std::string after_delete = steps::write_script(*steps::current_list());
  const int writes_before = writes;
  // The rows are emptied by hand, so one row after the Save can only come from a rebuilt view. In
  // the same way the write count has to grow, because the file's content alone would look the
  // same.
  window_.update([](auto& s) { s.rows.clear(); });
  EXPECT_TRUE(window_.press_save(2, {"1", "1", "1", "Left Click"}));
  EXPECT_EQ(order(), "C");
  EXPECT_EQ(steps::write_script(*steps::current_list()), after_delete);
  EXPECT_EQ(window_.state().rows.size(), 1u);
  EXPECT_GT(writes.load(), writes_before);
}

// One drag: the letters at the start, the rows passed over, the letters at the end, and the number
// of writes expected. The count takes one save to be one call of the write function, which holds
// for lists this short.
struct DragCase {
  const char* start;
  std::vector<int> path;  // rows the pointer passes over, press first
  const char* end;
  int saves;
};

class Drag : public StepEditing, public testing::WithParamInterface<DragCase> {};

// The first row of the path is the press and the others are motions. Each motion that reaches
// another row swaps the two steps and saves at once, so there is no separate step for the release.
TEST_P(Drag, SwapsWithTheRowUnderThePointer) {
  show_letters(GetParam().start);
  const auto& path = GetParam().path;
  // The y is worked out in the capture, on the test's thread, so the handler on the UI thread gets
  // a plain number.
  on_ui([y = row_y(path.front())] { steps::on_drag_start(y); });
  for (std::size_t i = 1; i < path.size(); ++i) {
    on_ui([y = row_y(path[i])] { steps::on_drag_motion(y); });
  }
  EXPECT_EQ(order(), GetParam().end);
  EXPECT_EQ(writes.load(), GetParam().saves);
  EXPECT_EQ(working_file_exists(), GetParam().saves > 0);
  if (GetParam().saves > 0) {
    EXPECT_EQ(working_file(), steps::write_script(*steps::current_list()));
    // A pointer past the last row is over the last row.
    const int last = std::min(path.back(), static_cast<int>(order().size()) - 1);
    EXPECT_EQ(window_.state().selected, last);
    // The drag index has to follow the moved step, or the next motion would swap the wrong one.
    // For "ABC" with the pointer at row 99 it is min(99, 2) = 2.
    EXPECT_EQ(steps::drag_index, last);
  }
}

// Steps are swapped, not shifted. Passing over rows 1, 2 and 3 gives BACD, BCAD and BCDA with
// three saves, while a jump from row 0 straight to row 3 exchanges A and D, giving DBCA with one.
// Going there and back saves twice, though the order ends as it began. With a single step, row 5
// counts as row 0, where the drag already is, so nothing is saved.
INSTANTIATE_TEST_SUITE_P(
    Table, Drag,
    testing::Values(DragCase{"ABCD", {0, 1, 2, 3}, "BCDA", 3}, DragCase{"ABCD", {0, 3}, "DBCA", 1},
                    DragCase{"ABCD", {0, 2}, "CBAD", 1},
                    DragCase{"ABCD", {0, 0, 0}, "ABCD", 0},  // press, no real motion
                    DragCase{"ABCD", {3, 2, 3}, "ABCD", 2},  // there and back
                    DragCase{"A", {0, 5}, "A", 0},
                    DragCase{"ABC", {0, -40}, "ABC", 0},   // above the top: the top row
                    DragCase{"ABC", {0, 99}, "CBA", 1}));  // below the end: the last row

// A press on an empty list starts no drag, and a motion without a drag has no effect.
TEST_F(StepEditing, DragOnAnEmptyListOrAStaleRowDoesNothing) {
  show({});
  on_ui([] { steps::on_drag_start(5); });
  EXPECT_FALSE(steps::drag_index);
  on_ui([] { steps::on_drag_motion(25); });

  // The view still shows four rows while the list has shrunk to two.
  show_letters("ABCD");
  // The two removals change the list without a refresh, so row 3 exists in the view but not in the
  // list. The motion has to be dropped: treating it as the last step would swap A and B and give
  // "BA" with a write.
  on_ui([] { steps::on_drag_start(row_y(0)); });
  steps::remove_last_step();
  steps::remove_last_step();
  on_ui([] { steps::on_drag_motion(row_y(3)); });
  EXPECT_EQ(order(), "AB");
  EXPECT_EQ(writes.load(), 0);
}

}  // namespace

namespace {

// The members after the old ones that Save wrote, as JSON text; the
// entries of the other actions are filled in every case, so that a member
// written for an action that does not use it shows up.
EditDialogValues with_members(const char* action) {
  EditDialogValues values{"1", "2", "0.5", action};
  values.amount_text = "3";
  values.hold_text = "1.5";
  values.to_x_text = "30";
  values.to_y_text = "-40";
  values.keys_text = "ctrl + s";
  values.text = "Grüße";
  return values;
}

struct MemberSave {
  EditDialogValues values;
  const char* members;  // what follows "delay_before_this_click" in the saved step
  const char* row;
};

class EditMembers : public StepEditing, public testing::WithParamInterface<MemberSave> {};

// The step starts without any of the newer members, so whatever follows the delay in the JSON was
// written by this Save.
TEST_P(EditMembers, SaveWritesOnlyWhatTheActionUses) {
  show({point_step(1, 2, 0.5)});
  select(0);
  on_ui([] { steps::edit_selected_click(); });
  // Stops the test on a refused Save, since the comparisons below would then describe the unedited
  // step.
  ASSERT_TRUE(window_.press_save(0, GetParam().values));
  const std::string json = steps::write_json(Value(*steps::current_list()->front()));
  const std::string old_members =
      "{\n  \"x\": 1,\n  \"y\": 2,\n  \"button\": \"Button.left\",\n  \"action_type\": \"" +
      GetParam().values.action_text + "\",\n  \"delay_before_this_click\": 0.5";
  EXPECT_EQ(json, old_members + GetParam().members + "\n}");
  EXPECT_EQ(window_.state().rows[0], GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditMembers,
    testing::Values(
        MemberSave{with_members("Scroll Down"), ",\n  \"amount\": 3",
                   "1. Scroll Down ×3 at (1, 2) - delay 0.5s"},
        MemberSave{with_members("Back Click"), ",\n  \"hold\": 1.5",
                   "1. Back Click held 1.5s at (1, 2) - delay 0.5s"},
        MemberSave{with_members("Ctrl Drag"),
                   ",\n  \"hold\": 1.5,\n  \"to\": {\n    \"x\": 30,\n    \"y\": -40\n  }",
                   "1. Ctrl Drag held 1.5s from (1, 2) to (30, -40) - delay 0.5s"},
        // The keys are kept in their usual spelling.
        MemberSave{with_members("Key"), ",\n  \"keys\": \"Ctrl+S\"", "1. Key Ctrl+S - delay 0.5s"},
        MemberSave{with_members("Type"), ",\n  \"text\": \"Gr\\u00fc\\u00dfe\"",
                   "1. Type \"Grüße\" - delay 0.5s"},
        MemberSave{with_members("Double Click"), "", "1. Double Click at (1, 2) - delay 0.5s"},
        // Empty entries leave members that the step never had absent.
        MemberSave{{"1", "2", "0.5", "Scroll Up"}, "", "1. Scroll Up at (1, 2) - delay 0.5s"},
        MemberSave{{"1", "2", "0.5", "Right Click"}, "", "1. Right Click at (1, 2) - delay 0.5s"}));

// Unlike RefusedEntry this carries the title too, because it differs between wrong numbers, wrong
// keys and an empty text.
struct MemberRefused {
  EditDialogValues values;
  const char* title;
  const char* message;
  platform::EditField wrong;
};

// Spoils one entry of an otherwise valid set, so the warning can have no other cause. The
// parameter is a plain function pointer, so the lambdas passed in must not capture anything.
EditDialogValues changed(const char* action, void (*change)(EditDialogValues&)) {
  EditDialogValues values = with_members(action);
  change(values);
  return values;
}

class EditMembersRefused : public StepEditing, public testing::WithParamInterface<MemberRefused> {};

// The script text before and after has to match, which also shows that no valid entry was stored
// before the wrong one was found.
TEST_P(EditMembersRefused, WarnsAndChangesNothing) {
  show({point_step(1, 2, 0.5)});
  const std::string before = steps::write_script(*steps::current_list());
  select(0);
  on_ui([] { steps::edit_selected_click(); });
  EXPECT_FALSE(window_.press_save(0, GetParam().values));
  const auto state = window_.state();
  ASSERT_EQ(state.warnings.size(), 1u);
  EXPECT_EQ(state.warnings[0],
            std::make_pair(std::string(GetParam().title), std::string(GetParam().message)));
  EXPECT_EQ(window_.edit_dialog_wrong_field(0), GetParam().wrong);
  EXPECT_EQ(steps::write_script(*steps::current_list()), before);
}

const char* const AMOUNT_RULE = "Amount must be a whole number from 1 to 100.";
const char* const HOLD_RULE = "Hold must be a number of seconds from 0 to 60.";

// The amounts 0 and 101 lie just outside the range 1 to 100, and 2.5 is inside it but not whole.
// The holds 61 and -0.5 lie on either side of 0 to 60. An empty amount or hold is accepted
// elsewhere, but a drag needs its target and Type needs its text, so those are refused when empty.
INSTANTIATE_TEST_SUITE_P(
    Table, EditMembersRefused,
    testing::Values(
        MemberRefused{changed("Scroll Left", [](auto& v) { v.amount_text = "0"; }),
                      "Invalid number", AMOUNT_RULE, platform::EditField::amount},
        MemberRefused{changed("Scroll Left", [](auto& v) { v.amount_text = "101"; }),
                      "Invalid number", AMOUNT_RULE, platform::EditField::amount},
        MemberRefused{changed("Scroll Left", [](auto& v) { v.amount_text = "2.5"; }),
                      "Invalid number", AMOUNT_RULE, platform::EditField::amount},
        MemberRefused{changed("Left Click", [](auto& v) { v.hold_text = "61"; }), "Invalid number",
                      HOLD_RULE, platform::EditField::hold},
        MemberRefused{changed("Drag", [](auto& v) { v.hold_text = "-0.5"; }), "Invalid number",
                      HOLD_RULE, platform::EditField::hold},
        MemberRefused{changed("Drag", [](auto& v) { v.to_x_text = ""; }), "Invalid number",
                      "To X must be a whole number.", platform::EditField::to_x},
        MemberRefused{changed("Drag", [](auto& v) { v.to_y_text = "4.5"; }), "Invalid number",
                      "To Y must be a whole number.", platform::EditField::to_y},
        MemberRefused{changed("Key", [](auto& v) { v.keys_text = "Ctrl+Foo"; }), "Invalid keys",
                      "Keys must be a key with any of Ctrl, Alt, Shift and Super, such as Ctrl+S, "
                      "Enter or Alt+F4.",
                      platform::EditField::keys},
        MemberRefused{changed("Type", [](auto& v) { v.text = ""; }), "Nothing to type",
                      "Type needs a text to type.", platform::EditField::text}));

}  // namespace
