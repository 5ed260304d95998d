// Steps of a hand-made file whose action lacks a member it needs, or holds a
// wrong one: the script check names the reason, and a playback stops at the
// step with the same reason before it injects anything for it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "playback/step_check.h"
#include "playback_fixture.h"
#include "steps/script_file.h"
#include "support/work_folder.h"

namespace {

using playback_test::ERROR_PREFIX;
using playback_test::PlaybackFixture;

// One row: a fragment of JSON for the second step and the exact sentence expected for it. The same
// sentence must come from the check and from the playback, so a change of wording has to be made
// here too.
struct MemberCase {
  const char* name;
  const char* members;  // what the second step holds after its point and delay
  std::string reason;   // empty: the step plays
};

class BadMembers : public PlaybackFixture, public testing::WithParamInterface<MemberCase> {
protected:
  // A file of a good first step and the case's step; both read from disk as
  // Load Script and `check` read them.
  steps::StepListPtr load(const MemberCase& c) {
    const std::string text = R"([{"x": 1, "y": 1, "delay_before_this_click": 0.5},)"
                             R"( {"x": 40, "y": 25, "delay_before_this_click": 0.5, )" +
                             std::string(c.members) + "}]";
    {
      // The inner block closes the stream, and with it writes out the text, before the file is
      // read back.
      std::ofstream file(folder.path() / "script.json");
      file << text;
    }
    const steps::ScriptRead read = steps::read_script_file(
        (folder.path() / "script.json").string());
    // Reading must succeed even for the faulty cases: a wrong member is no reading error, and its
    // reason comes later from the step check.
    EXPECT_TRUE(read.ok()) << read.reason;
    return read.steps;
  }
  test::WorkFolder folder{"bad-members", test::WorkFolder::Enter::no};
};

TEST_P(BadMembers, CheckAndPlaybackGiveTheSameReason) {
  const auto& c = GetParam();
  const steps::StepListPtr list = load(c);
  // These two checks are fatal because the second step is taken by index below.
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);

  // What `check` prints for the step.
  const auto problems = playback::step_problems(playback::copy_members(*(*list)[1]),
                                                {{0, 0, 1920, 1080}});
  if (c.reason.empty()) {
    // The message after << is evaluated only when the expectation fails. There is then at least
    // one problem, so front() has an element to give.
    EXPECT_TRUE(problems.empty()) << problems.front().reason;
  } else {
    // One faulty member gives one problem, and `stops` marks it as one that ends a playback.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].reason, c.reason);
    EXPECT_TRUE(problems[0].stops);
  }

  // The same single screen that the check was given above. The off-screen drag to (5000, 6) could
  // otherwise be judged differently by the two sides.
  input.fake_injector().set_screen_layout({{0, 0, 1920, 1080}});
  use_steps(std::vector<steps::StepPtr>(list->begin(), list->end()));
  play();
  const auto log = input.fake_injector().log();
  if (c.reason.empty()) {
    // A case with no reason has to play to the end. More than one logged operation shows that the
    // second step injected something after the first step's click.
    EXPECT_EQ(window.state().status, playback_test::FINISHED);
    EXPECT_GT(log.size(), 1u);
    return;
  }
  // Steps are counted from 0 here, so 1 is the case's step, the second in the file.
  EXPECT_EQ(window.state().status, ERROR_PREFIX + playback::at_step(1, c.reason));
  // The first step was clicked; nothing at all for the second.
  ASSERT_EQ(log.size(), 1u);
  // The one operation is at the first step's point, x = 1, and not at the faulty step's 40.
  EXPECT_EQ(log[0].x, 1);
  EXPECT_TRUE(input.fake_injector().held_buttons().empty());
}

// An amount must be written as a whole number, so 2.0 is refused just like 2.5, while 100 is still
// allowed. A hold may have a fraction and may be exactly 60. Messages repeat the wrong value much
// as the script gives it: a text in quotes, a list as [...] and NaN as nan. A `to` with a
// coordinate missing gets the short message, and one with a fraction also gets its values. The
// hold_nan case names no action and is reported as a Left Click.
INSTANTIATE_TEST_SUITE_P(
    Table, BadMembers,
    testing::Values(
        MemberCase{"drag_without_to", R"("action_type": "Drag")", "Drag needs to.x and to.y"},
        MemberCase{"drag_half_to", R"("action_type": "Shift Drag", "to": {"x": 5})",
                   "Shift Drag needs to.x and to.y"},
        MemberCase{"drag_to_not_object", R"("action_type": "Drag", "to": [5, 6])",
                   "Drag needs to.x and to.y"},
        MemberCase{"drag_to_fraction", R"("action_type": "Drag", "to": {"x": 5.5, "y": 6})",
                   "Drag needs to.x and to.y as whole numbers, not 5.5 and 6"},
        MemberCase{"drag_off_screen", R"("action_type": "Drag", "to": {"x": 5000, "y": 6})",
                   "ends its drag at (5000, 6), which is outside every screen"},
        MemberCase{"amount_zero", R"("action_type": "Scroll Down", "amount": 0)",
                   "Scroll Down needs an amount that is a whole number from 1 to 100, not 0"},
        MemberCase{"amount_too_big", R"("action_type": "Scroll Up", "amount": 101)",
                   "Scroll Up needs an amount that is a whole number from 1 to 100, not 101"},
        MemberCase{"amount_fraction", R"("action_type": "Scroll Left", "amount": 2.5)",
                   "Scroll Left needs an amount that is a whole number from 1 to 100, not 2.5"},
        MemberCase{"amount_float_whole", R"("action_type": "Scroll Left", "amount": 2.0)",
                   "Scroll Left needs an amount that is a whole number from 1 to 100, not 2.0"},
        MemberCase{"amount_text", R"("action_type": "Scroll Right", "amount": "3")",
                   "Scroll Right needs an amount that is a whole number from 1 to 100, not \"3\""},
        MemberCase{"amount_edges", R"("action_type": "Scroll Right", "amount": 100)", ""},
        MemberCase{"hold_negative", R"("action_type": "Left Click", "hold": -1)",
                   "Left Click needs a hold of 0 to 60 seconds, not -1"},
        MemberCase{"hold_too_long", R"("action_type": "Middle Click", "hold": 60.5)",
                   "Middle Click needs a hold of 0 to 60 seconds, not 60.5"},
        MemberCase{"hold_nan", R"("hold": NaN)",
                   "Left Click needs a hold of 0 to 60 seconds, not nan"},
        MemberCase{"hold_text", R"("action_type": "Drag", "hold": "1", "to": {"x": 5, "y": 6})",
                   "Drag needs a hold of 0 to 60 seconds, not \"1\""},
        MemberCase{"hold_sixty", R"("action_type": "Right Click", "hold": 60)", ""},
        MemberCase{"keys_missing", R"("action_type": "Key")", "Key needs keys, such as \"Ctrl+S\""},
        MemberCase{"keys_number", R"("action_type": "Key", "keys": 5)",
                   "Key needs keys, such as \"Ctrl+S\", not 5"},
        MemberCase{"keys_unknown", R"("action_type": "Key", "keys": "Ctrl+Foo")",
                   "Key cannot press \"Ctrl+Foo\": 'Foo' is not a key name"},
        MemberCase{"keys_only_modifier", R"("action_type": "Key", "keys": "Ctrl+Shift")",
                   "Key cannot press \"Ctrl+Shift\": 'Ctrl+Shift' has no key besides Ctrl, Alt, "
                   "Shift and Super"},
        MemberCase{"keys_twice", R"("action_type": "Key", "keys": "Ctrl+Ctrl+S")",
                   "Key cannot press \"Ctrl+Ctrl+S\": Ctrl is given twice in 'Ctrl+Ctrl+S'"},
        MemberCase{"type_missing", R"("action_type": "Type")", "Type needs a text to type"},
        MemberCase{"type_empty", R"("action_type": "Type", "text": "")",
                   "Type needs a text to type"},
        MemberCase{"type_not_text", R"("action_type": "Type", "text": ["a"])",
                   "Type needs a text to type, not [...]"},
        MemberCase{"type_fine", R"("action_type": "Type", "text": "\u00e9t\u00e9")", ""}),
    [](const testing::TestParamInfo<MemberCase>& info) { return std::string(info.param.name); });

// A Key or Type step needs no point of its own; every other action still does.
TEST(ActionPoint, OnlyKeysAndTextGoWithoutAPoint) {
  for (const auto& action : steps::ACTIONS) {
    // A fresh step for each action, so that nothing is carried over. It gets the members that some
    // action requires, whether or not this one reads them, which leaves the point as what is
    // missing. Amount and hold are optional and left out.
    steps::ClickStep step;
    step.set("delay_before_this_click", 0.5);
    step.set("action_type", std::string(action.name));
    // Empty on purpose: a drag lacks both its own point and its end here, yet exactly one problem
    // is expected, the one about its own x.
    step.set("to", steps::Object{});
    step.set("keys", "Enter");
    step.set("text", "a");
    const auto problems = playback::step_problems(playback::copy_members(step), {});
    // The two kinds that work on the keyboard focus and so have no use for a point.
    const bool keyboard = action.kind == steps::ActionKind::key ||
                          action.kind == steps::ActionKind::type;
    if (keyboard) {
      EXPECT_TRUE(problems.empty()) << action.name << ": " << problems.front().reason;
    } else {
      ASSERT_EQ(problems.size(), 1u) << action.name;
      // Both coordinates are missing, and the reason names x, the first of the two.
      EXPECT_EQ(problems[0].reason, "has no x") << action.name;
    }
  }
}

}  // namespace
