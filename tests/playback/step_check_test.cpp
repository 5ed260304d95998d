// What a step needs to be played, as the run loop, the performer and the
// script check all decide it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/preview_plan.h"
#include "playback/step_check.h"

namespace {

using platform::ScreenRect;
using playback::StepCopy;

// Two monitors side by side, the right one shorter: the strip below it is
// part of the root window but of no monitor.
const std::vector<ScreenRect> two_monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};

// The corners go in exactly as given, without sorting, so a row can ask for a reversed area:
// area(30, 0, 20, 10) keeps x0 30 above x1 20.
steps::Object area(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  steps::Object a;
  a.set("x0", x0);
  a.set("y0", y0);
  a.set("x1", x1);
  a.set("y1", y1);
  return a;
}

StepCopy step(std::vector<std::pair<std::string, steps::Value>> members) {
  steps::ClickStep s;
  for (auto& [name, value] : members) s.set(name, std::move(value));
  return playback::copy_members(s);
}

struct ProblemCase {
  const char* name;
  StepCopy step;
  std::vector<ScreenRect> monitors;
  std::string reason;  // empty: no problem
  bool stops = true;
  bool holds_up = false;
};

class StepProblems : public testing::TestWithParam<ProblemCase> {};

TEST_P(StepProblems, ReasonAndWhetherItStops) {
  const auto& c = GetParam();
  const auto problems = playback::step_problems(c.step, c.monitors);
  if (c.reason.empty()) {
    EXPECT_TRUE(problems.empty()) << problems.front().reason;
    return;
  }
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].reason, c.reason);
  EXPECT_EQ(problems[0].stops, c.stops);
  EXPECT_EQ(problems[0].holds_up, c.holds_up);
}

// A valid delay for the rows that test something else. Without it they would end at the missing
// delay, which is reported ahead of a bad point.
const steps::Value D = 0.5;

INSTANTIATE_TEST_SUITE_P(
    Table, StepProblems,
    testing::Values(
        ProblemCase{"good", step({{"x", 5}, {"y", 5}, {"delay_before_this_click", D}}),
                    two_monitors, ""},
        ProblemCase{"second_monitor",
                    step({{"x", 3000}, {"y", 1000}, {"delay_before_this_click", D}}), two_monitors,
                    ""},
        ProblemCase{"no_delay", step({{"x", 5}, {"y", 5}}), two_monitors,
                    "has no delay_before_this_click"},
        ProblemCase{"text_delay", step({{"x", 5}, {"y", 5}, {"delay_before_this_click", "soon"}}),
                    two_monitors, "has a delay_before_this_click that is not a number (\"soon\")"},
        // The delay is met first: a step missing both stops at its delay.
        ProblemCase{"no_delay_no_x", step({{"y", 5}}), two_monitors,
                    "has no delay_before_this_click"},
        ProblemCase{"float_x", step({{"x", 5.0}, {"y", 5}, {"delay_before_this_click", D}}),
                    two_monitors, "has an x that is not a whole number (5.0)"},
        ProblemCase{"no_y", step({{"x", 5}, {"delay_before_this_click", D}}), two_monitors,
                    "has no y"},
        ProblemCase{"reversed_area",
                    step({{"area", area(30, 0, 20, 10)}, {"delay_before_this_click", D}}),
                    two_monitors, "has an area whose x0 30 is greater than its x1 20"},
        ProblemCase{"right_of_all", step({{"x", 3200}, {"y", 200}, {"delay_before_this_click", D}}),
                    two_monitors, "at (3200, 200) is outside every screen"},
        ProblemCase{"below_short_monitor",
                    step({{"x", 2000}, {"y", 1050}, {"delay_before_this_click", D}}), two_monitors,
                    "at (2000, 1050) is outside every screen"},
        ProblemCase{"left_of_all", step({{"x", -1}, {"y", 0}, {"delay_before_this_click", D}}),
                    two_monitors, "at (-1, 0) is outside every screen"},
        ProblemCase{"area_across_both",
                    step({{"area", area(1900, 100, 1940, 200)}, {"delay_before_this_click", D}}),
                    two_monitors, ""},
        ProblemCase{
            "area_into_the_strip",
            step({{"area", area(1900, 1000, 1940, 1030)}, {"delay_before_this_click", D}}),
            two_monitors,
            "has an area from (1900, 1000) to (1940, 1030) that is not wholly on the screens"},
        // An area's own x and y are never clicked, so they may lie anywhere.
        ProblemCase{"area_with_stray_point",
                    step({{"x", 9000},
                          {"y", 9000},
                          {"area", area(0, 0, 0, 0)},
                          {"delay_before_this_click", D}}),
                    two_monitors, ""},
        ProblemCase{
            "unknown_action",
            step({{"x", 9000},
                  {"y", 5},
                  {"action_type", "left click"},
                  {"delay_before_this_click", D}}),
            two_monitors,
            "has the action type \"left click\", which is not one of the action types: nothing is "
            "played",
            false},
        ProblemCase{
            "unknown_action_bad_point",
            step({{"x", "9"}, {"y", 5}, {"action_type", "Hover"}, {"delay_before_this_click", D}}),
            two_monitors, "has an x that is not a whole number (\"9\")"},
        // With no layout known only the pointer's range is a limit.
        ProblemCase{"no_layout",
                    step({{"x", 99999}, {"y", -99999}, {"delay_before_this_click", D}}),
                    {},
                    ""},
        // A step at the pointer never reads its point: neither a bad one nor
        // one off the screens is a problem.
        ProblemCase{
            "at_pointer_off_screen",
            step({{"x", 9000}, {"y", 9000}, {"delay_before_this_click", D}, {"at_pointer", true}}),
            two_monitors, ""},
        ProblemCase{"at_pointer_no_point",
                    step({{"delay_before_this_click", D}, {"at_pointer", true}}), two_monitors, ""},
        ProblemCase{
            "at_pointer_false_off_screen",
            step({{"x", 9000}, {"y", 9000}, {"delay_before_this_click", D}, {"at_pointer", false}}),
            two_monitors, "at (9000, 9000) is outside every screen"},
        ProblemCase{
            "at_pointer_text",
            step({{"x", 5}, {"y", 5}, {"delay_before_this_click", D}, {"at_pointer", "yes"}}),
            two_monitors, "at_pointer must be true or false"},
        // A text that no key types is refused before the playback comes to
        // it; tabs and line breaks are typed.
        ProblemCase{"type_control_character",
                    step({{"action_type", "Type"},
                          {"text",
                           "a\x01"
                           "b"},
                          {"delay_before_this_click", D}}),
                    two_monitors,
                    "Cannot type the text: it holds a control character (code 1) that no key "
                    "types"},
        ProblemCase{"type_tab_and_line_breaks",
                    step({{"action_type", "Type"},
                          {"text", "a\tb\r\nc\n"},
                          {"delay_before_this_click", D}}),
                    two_monitors, ""},
        ProblemCase{
            "type_not_utf8",
            step({{"action_type", "Type"}, {"text", "caf\xe9"}, {"delay_before_this_click", D}}),
            two_monitors, "Cannot type the text: it is not UTF-8 (byte 4)"},
        // Up to a day a delay is a wait like any other.
        ProblemCase{"delay_of_a_day",
                    step({{"x", 5}, {"y", 5}, {"delay_before_this_click", 86400}}), two_monitors,
                    ""},
        ProblemCase{"delay_past_a_day",
                    step({{"x", 5}, {"y", 5}, {"delay_before_this_click", 86400.5}}), two_monitors,
                    "a delay of 86400.5 s would last longer than a day", false, true},
        ProblemCase{"delay_never_ending",
                    step({{"x", 5}, {"y", 5}, {"delay_before_this_click", 1e308}}), two_monitors,
                    "a delay of 1e+308 s would never end", false, true},
        ProblemCase{
            "no_layout_beyond_range",
            step({{"x", std::int64_t{5'000'000'000}}, {"y", 0}, {"delay_before_this_click", D}}),
            {},
            "at (5000000000, 0) is outside every screen"}),
    [](const auto& info) { return std::string(info.param.name); });

// Steps are numbered from 1 by their position in the list, and steps with the same target share
// one mark. Marks come in the order in which their places first appear. None of these steps has a
// delay, which the preview does not ask for.
TEST(PreviewPlan, GroupsStepsByPlaceAndListsTheOnesItCannotShow) {
  const std::vector<StepCopy> list = {
      step({{"x", 10}, {"y", 10}}),                        // 1
      step({{"x", 3200}, {"y", 10}}),                      // 2 off-screen
      step({{"x", 10}, {"y", 10}}),                        // 3 same place as 1
      step({{"area", area(5, 5, 50, 50)}}),                // 4
      step({{"x", 1.5}, {"y", 10}}),                       // 5 no point
      step({{"area", area(5, 5, 50, 50)}, {"x", 1}}),      // 6 same area as 4
      step({{"x", 10}, {"y", 10}}),                        // 7
      step({{"x", 10}, {"y", 10}, {"at_pointer", true}}),  // 8 wherever the pointer is
      step({{"x", 10}, {"y", 10}, {"at_pointer", "no"}}),  // 9 no point
  };
  const auto plan = playback::plan_preview(list, two_monitors);
  EXPECT_EQ(plan.step_count, 9u);
  // Three places remain from nine steps: the point (10, 10), the off-screen point and the area.
  // The ASSERT guards the indexing that follows.
  ASSERT_EQ(plan.marks.size(), 3u);
  // Steps 8 and 9 carry the same x and y but stay out of this mark, because at_pointer decides
  // about them before their point does.
  EXPECT_EQ(plan.marks[0].numbers, (std::vector<std::size_t>{1, 3, 7}));
  // An off-screen step still gets its mark, and is listed in off_screen as well.
  EXPECT_EQ(plan.marks[1].numbers, (std::vector<std::size_t>{2}));
  // Step 6 also has an x, but the area takes precedence, so it groups with step 4.
  EXPECT_EQ(plan.marks[2].numbers, (std::vector<std::size_t>{4, 6}));
  EXPECT_TRUE(plan.marks[2].target.is_area);
  EXPECT_EQ(plan.off_screen, (std::vector<std::size_t>{2}));
  // Step 5 has a floating x. Step 9 has the text "no" for at_pointer, which is not read as false
  // but makes the step unplayable.
  EXPECT_EQ(plan.unplayable, (std::vector<std::size_t>{5, 9}));
  EXPECT_EQ(plan.at_pointer, (std::vector<std::size_t>{8}));
  EXPECT_EQ(playback::numbers_label(plan.marks[0].numbers), "1, 3, 7");
}

// Looks at what the preview adds for actions beyond a plain click: a line for each drag that has
// an end, and sentences for the wheel, keys and text, which a mark alone cannot show.
TEST(PreviewPlan, DrawsDragsAndNamesWheelKeysAndText) {
  steps::Object to;
  to.set("x", 300);
  to.set("y", 40);
  steps::Object off;
  off.set("x", 5000);
  off.set("y", 40);
  const std::vector<StepCopy> list = {
      step({{"x", 10}, {"y", 10}, {"action_type", "Drag"}, {"to", to}}),              // 1
      step({{"area", area(0, 0, 20, 40)}, {"action_type", "Alt Drag"}, {"to", to}}),  // 2
      step({{"x", 10}, {"y", 10}, {"action_type", "Drag"}}),                          // 3 no end
      step({{"x", 10}, {"y", 10}, {"action_type", "Drag"}, {"to", off}}),             // 4 ends off
      step({{"x", 10}, {"y", 10}, {"action_type", "Scroll Up"}}),                     // 5
      step({{"x", 60}, {"y", 10}, {"action_type", "Scroll Down"}, {"amount", 2}}),    // 6
      step({{"action_type", "Key"}, {"keys", "Ctrl+S"}}),                             // 7
      step({{"action_type", "Type"}, {"text", "hi"}}),                                // 8
      step({{"action_type", "Type"}, {"text", "ho"}}),                                // 9
  };
  const auto plan = playback::plan_preview(list, two_monitors);
  // Four steps drag, but step 3 has no end and gets no line.
  ASSERT_EQ(plan.drags.size(), 3u);
  EXPECT_EQ(plan.drags[0].number, 1u);
  // Compared as one vector so that a failure prints all four coordinates together.
  EXPECT_EQ(std::vector<std::int64_t>(
                {plan.drags[0].x0, plan.drags[0].y0, plan.drags[0].x1, plan.drags[0].y1}),
            std::vector<std::int64_t>({10, 10, 300, 40}));
  // An area's drag starts at its centre.
  EXPECT_EQ(std::make_pair(plan.drags[1].x0, plan.drags[1].y0), std::make_pair(10L, 20L));
  // The third line belongs to step 4, since step 3 is left out. Code that pairs lines with steps
  // must use number, not the index.
  EXPECT_EQ(plan.drags[2].number, 4u);
  // A drag without its end is unplayable even though its start is a good point, and for that
  // reason it is also absent from the mark at (10, 10).
  EXPECT_EQ(plan.unplayable, (std::vector<std::size_t>{3}));
  // Step 4 starts on a screen and ends at x 5000. An end off the screens is enough to list the
  // step, yet its mark and its line are kept.
  EXPECT_EQ(plan.off_screen, (std::vector<std::size_t>{4}));
  // Keys and text have no place on the screen.
  ASSERT_EQ(plan.marks.size(), 3u);
  // The action plays no part in the grouping: two drags and a wheel step share this mark because
  // they share the point.
  EXPECT_EQ(plan.marks[0].numbers, (std::vector<std::size_t>{1, 4, 5}));
  EXPECT_EQ(plan.marks[2].numbers, (std::vector<std::size_t>{6}));
  // One sentence for each kind of action, in the order wheel, keys, text. Up and down count as the
  // same kind, and the verb follows the number of steps: "presses" for one, "type" for two.
  EXPECT_EQ(playback::action_banners(plan),
            (std::vector<std::string>{"Steps 5 and 6 turn the wheel",
                                      "Step 7 presses keys, wherever the focus is",
                                      "Steps 8 and 9 type text, wherever the focus is"}));
  // An empty list of steps is valid input and gives no sentences.
  EXPECT_TRUE(playback::action_banners(playback::plan_preview({}, two_monitors)).empty());
}

// Pins the wording of the short texts, including singular and plural, the joining of numbers and
// the cut after a limit.
TEST(PreviewPlan, Texts) {
  using V = std::vector<std::size_t>;
  EXPECT_EQ(playback::numbers_label(V{3, 7, 12}), "3, 7, 12");
  // With a limit of 2 the first two numbers are shown and the other 4 - 2 = 2 are only counted.
  EXPECT_EQ(playback::numbers_label(V{1, 2, 3, 4}, 2), "1, 2, \u2026 (+2)");
  // No steps give an empty text rather than a sentence about nothing.
  EXPECT_EQ(playback::off_screen_banner(V{}), "");
  EXPECT_EQ(playback::off_screen_banner(V{4}), "Step 4 is off-screen");
  EXPECT_EQ(playback::off_screen_banner(V{4, 9}), "Steps 4 and 9 are off-screen");
  EXPECT_EQ(playback::off_screen_banner(V{4, 9, 12}), "Steps 4, 9 and 12 are off-screen");
  // The last argument is again the limit. The plural verb is taken from the whole list, and the
  // remainder is counted in words here.
  EXPECT_EQ(playback::steps_sentence(V{1, 2, 3, 4}, "is", "are", 2), "Steps 1, 2, and 2 more are");
  // at_step takes an index from 0 and prints it plus one, unlike the functions above, which get
  // numbers that already start at 1. A reason that is a sentence of its own follows a colon, while
  // one starting with "has" reads straight on from the step.
  EXPECT_EQ(playback::at_step(2, "at_pointer must be true or false"),
            "step 3: at_pointer must be true or false");
  EXPECT_EQ(playback::at_step(2, "has no x"), "step 3 has no x");
  EXPECT_EQ(playback::at_step(4, "Drag needs to.x and to.y"), "step 5: Drag needs to.x and to.y");
}

}  // namespace
