/*
 * Checks the text of a step's row and the rebuilding of the list view. The ClickText cases go from
 * JSON through read_json() to format_click_text(), without a window. The StepListView tests change
 * the current list, refresh it on the UI thread and read the rows, selection and scroll position
 * from the fake window. The row number in front, such as "1. ", comes with the rebuilt list and is
 * not part of the text for one step.
 */
#include <gtest/gtest.h>

#include <limits>

#include "steps/json_read.h"
#include "steps_fixture.h"

namespace {

using steps::Value;
using steps_test::area_step;
using steps_test::point_step;

// The step is given as JSON so that a case can leave members out or give them another kind of
// value, which point_step() cannot do.
struct RowCase {
  const char* step_json;
  const char* text;
};

class ClickText : public testing::TestWithParam<RowCase> {};

// Both tables below run through this test. Where a step has "at_pointer" set, that wins over its x
// and y, and the delay moves into brackets: "at the pointer (delay 1s)". A hold of 0 is left out
// of the row, as if the member were absent.
TEST_P(ClickText, FormatsOneStep) {
  const steps::ParseResult r = steps::read_json(GetParam().step_json);
  // A failed parse ends the case here, so as_object() is not called on a value that was not read.
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(steps::format_click_text(r.value.as_object()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClickText,
    testing::Values(
        RowCase{R"({"x": 812, "y": 440, "button": "Button.left", "action_type": "Shift Click",
                    "delay_before_this_click": 1.25})",
                "Shift Click at (812, 440) - delay 1.25s"},
        RowCase{R"({"x": -1280, "y": 0, "delay_before_this_click": 2})",
                "Left Click at (-1280, 0) - delay 2s"},
        RowCase{R"({"x": 10, "y": 20, "delay_before_this_click": 2.0, "action_type": "Hover"})",
                "Hover at (10, 20) - delay 2.0s"},
        RowCase{R"({"x": 1, "y": 2, "delay_before_this_click": 0.00001})",
                "Left Click at (1, 2) - delay 1e-05s"},
        RowCase{R"({"x": 1, "y": 2, "delay_before_this_click": -Infinity})",
                "Left Click at (1, 2) - delay -infs"},
        RowCase{R"({"x": 200, "y": 300, "delay_before_this_click": 0.5,
                    "area": {"x0": 100, "y0": 200, "x1": 300, "y1": 400}})",
                "Left Click in area (100, 200)-(300, 400) - delay 0.5s"},
        // What a hand-made file can hold: "?" where a member is missing,
        // other kinds in their own text.
        RowCase{R"({"y": 2})", "Left Click at (?, 2) - delay ?s"},
        RowCase{R"({"x": "a", "y": null, "delay_before_this_click": true, "action_type": 3})",
                "3 at (a, null) - delay trues"},
        RowCase{R"({"area": [1], "x": 5, "y": 5, "delay_before_this_click": 1})",
                "Left Click in area (?, ?)-(?, ?) - delay 1s"},
        RowCase{R"({"area": {"x0": 1}, "delay_before_this_click": [], "x": {}})",
                "Left Click in area (1, ?)-(?, ?) - delay []s"},
        RowCase{R"({"x": 99999999999999999999, "y": 1.5, "delay_before_this_click": 0})",
                "Left Click at (99999999999999999999, 1.5) - delay 0s"}));

// The rows of the other actions, with the members they use.
INSTANTIATE_TEST_SUITE_P(
    Actions, ClickText,
    testing::Values(
        RowCase{R"({"x": 400, "y": 300, "action_type": "Scroll Down", "amount": 3,
                    "delay_before_this_click": 0.5})",
                "Scroll Down ×3 at (400, 300) - delay 0.5s"},
        // Without an amount a scroll turns one notch, and the row says no more.
        RowCase{R"({"x": 4, "y": 3, "action_type": "Scroll Left", "delay_before_this_click": 0})",
                "Scroll Left at (4, 3) - delay 0s"},
        RowCase{R"({"x": 4, "y": 3, "action_type": "Scroll Up", "amount": 2,
                    "delay_before_this_click": 1, "at_pointer": true})",
                "Scroll Up ×2 at the pointer (delay 1s)"},
        RowCase{R"({"x": 9, "y": 9, "action_type": "Type", "text": "Grüße, €5",
                    "delay_before_this_click": 0.5})",
                "Type \"Grüße, €5\" - delay 0.5s"},
        // Long text is cut short by characters, never inside one; a line
        // break shows as \n so that the row stays one line.
        RowCase{R"({"action_type": "Type", "text": "ééééééééééééééééééééééééééééééééééééééééé",
                    "delay_before_this_click": 0.5})",
                "Type \"éééééééééééééééééééééééééééééééééééééééé…\" - delay 0.5s"},
        RowCase{R"({"action_type": "Type", "text": "a\nb\tc", "delay_before_this_click": 0.5})",
                "Type \"a\\nb\\tc\" - delay 0.5s"},
        RowCase{R"({"action_type": "Type", "delay_before_this_click": 0.5})",
                "Type \"?\" - delay 0.5s"},
        RowCase{R"({"x": 9, "y": 9, "action_type": "Key", "keys": "Ctrl+S",
                    "delay_before_this_click": 0.25})",
                "Key Ctrl+S - delay 0.25s"},
        RowCase{R"({"x": 5, "y": 6, "action_type": "Left Click", "hold": 1.5,
                    "delay_before_this_click": 0.5})",
                "Left Click held 1.5s at (5, 6) - delay 0.5s"},
        RowCase{
            R"({"x": 5, "y": 6, "hold": 2, "delay_before_this_click": 0.5, "at_pointer": true})",
            "Left Click held 2s at the pointer (delay 0.5s)"},
        RowCase{R"({"x": 5, "y": 6, "action_type": "Middle Click", "hold": 0,
                    "delay_before_this_click": 0.5})",
                "Middle Click at (5, 6) - delay 0.5s"},
        // A double click is never held: its row does not claim it.
        RowCase{R"({"x": 5, "y": 6, "action_type": "Double Click", "hold": 3,
                    "delay_before_this_click": 0.5})",
                "Double Click at (5, 6) - delay 0.5s"},
        RowCase{R"({"x": 10, "y": 20, "action_type": "Drag", "to": {"x": 300, "y": 400},
                    "delay_before_this_click": 0.5})",
                "Drag from (10, 20) to (300, 400) - delay 0.5s"},
        RowCase{R"({"x": 10, "y": 20, "action_type": "Shift Drag", "hold": 0.75,
                    "to": {"x": 300}, "delay_before_this_click": 0.5})",
                "Shift Drag held 0.75s from (10, 20) to (300, ?) - delay 0.5s"},
        RowCase{R"({"action_type": "Drag", "area": {"x0": 1, "y0": 2, "x1": 3, "y1": 4},
                    "to": {"x": 5, "y": 6}, "delay_before_this_click": 0.5})",
                "Drag from area (1, 2)-(3, 4) to (5, 6) - delay 0.5s"},
        RowCase{R"({"action_type": "Drag", "at_pointer": true, "to": {"x": 5, "y": 6},
                    "delay_before_this_click": 0.5})",
                "Drag from the pointer to (5, 6) (delay 0.5s)"}));

// The sum is -3, and -3 >> 1 is -2, where the division -3 / 2 would give -1. The difference shows
// for negative odd sums, which come up on screens left of or above the main one.
TEST(AreaCentre, RoundsTowardsMinusInfinity) {
  // The helper the tests build area steps with agrees with the pick's rule.
  EXPECT_EQ(area_step(-3, -3, 0, 0, 0.5)->find("x")->as_int(), -2);
}

class StepListView : public steps_test::StepsFixture {};

// An empty list gives no rows at all. The area's corners are given in reverse and have to appear
// as stored, (300, 400)-(100, 200), not sorted. The refresh after selecting row 1 has to drop the
// selection, since the row may no longer stand for the same step.
TEST_F(StepListView, RebuildNumbersRowsAndClearsTheSelection) {
  show({});
  EXPECT_TRUE(window_.state().rows.empty());
  show({point_step(640, 360, 0.5), area_step(300, 400, 100, 200, 0.5), point_step(1, 2, 1.0)});
  window_.update([](auto& s) { s.selected = 1; });
  on_ui([] { steps::refresh_step_list(); });
  const auto state = window_.state();
  EXPECT_EQ(state.rows,
            (std::vector<std::string>{"1. Left Click at (640, 360) - delay 0.5s",
                                      "2. Left Click in area (300, 400)-(100, 200) - delay 0.5s",
                                      "3. Left Click at (1, 2) - delay 1.0s"}));
  EXPECT_FALSE(state.selected);
}

// The view is rebuilt from nothing on a refresh, so the scroll position has to be carried over as
// a fraction of the list.
TEST_F(StepListView, KeepsTheScrollFractionAcrossAddAndRemove) {
  steps::StepList list;
  for (int i = 0; i < 100; ++i) list.push_back(point_step(i, i, 0.5));
  show(list);
  window_.update([](auto& s) { s.fraction = 0.5; });
  steps::append_step(point_step(0, 0, 0.5));
  on_ui([] { steps::refresh_step_list(); });
  EXPECT_EQ(window_.state().rows.size(), 101u);
  // The top of the view falls on a whole row, which can be half a row off. With 101 rows the
  // nearest are 50/101 and 51/101, both 0.5/101 (about 0.005) from the middle. The 1e-12 allows
  // for rounding in the doubles.
  EXPECT_NEAR(window_.state().fraction, 0.5, 0.5 / 101 + 1e-12);  // to the nearest row
  // Two removals before one refresh take the list from 101 to 99 rows in a single rebuild, so the
  // tolerance becomes 0.5/99.
  steps::remove_step_at(0);
  steps::remove_step_at(0);
  on_ui([] { steps::refresh_step_list(); });
  EXPECT_NEAR(window_.state().fraction, 0.5, 0.5 / 99 + 1e-12);
}

}  // namespace
