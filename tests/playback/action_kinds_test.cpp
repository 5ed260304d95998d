// Every action beyond the seven clicks, as the performer injects it: other
// buttons, the wheel, held buttons, drags, keys and text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/click_performer.h"
#include "playback_fixture.h"

namespace {

using platform::fake::Injected;
using playback_test::PlaybackFixture;

// The return after the switch is reached only for a value outside the four enumerators. It gives
// every path a string, so such a value shows up as "?" in a failed comparison.
const char* direction_name(platform::ScrollDirection direction) {
  switch (direction) {
    case platform::ScrollDirection::up: return "up";
    case platform::ScrollDirection::down: return "down";
    case platform::ScrollDirection::left: return "left";
    case platform::ScrollDirection::right: return "right";
  }
  return "?";
}

// Turns one logged operation into the line that the tables compare, so that a case can list its
// whole sequence as text. Button presses and releases have no position in their line; a case shows
// where they happen through the move before them. Key names come from the platform's own text
// functions, which is why the step's "enter" is expected back as "keys Enter".
std::string injected_text(const Injected& op) {
  const std::string at = std::to_string(op.x) + "," + std::to_string(op.y);
  const std::string button = std::to_string(op.button.number);
  switch (op.kind) {
    case Injected::click: return "click " + button + " at " + at;
    case Injected::key_down: return std::string("down ") + platform::modifier_name(op.key);
    case Injected::key_up: return std::string("up ") + platform::modifier_name(op.key);
    case Injected::click_at_pointer: return "click " + button + " at the pointer, " + at;
    case Injected::button_down: return "button down " + button;
    case Injected::button_up: return "button up " + button;
    case Injected::move: return "move to " + at;
    case Injected::scroll:
      return std::string("scroll ") + direction_name(op.direction) + " " +
             std::to_string(op.notches) + " at " + at;
    case Injected::press_keys: return "keys " + platform::combination_text(op.keys);
    case Injected::type_text: return "type " + op.text;
  }
  return "?";
}

// The moves of a drag's glide from one point to another, the end included.
std::vector<std::string> glide(int x0, int y0, int x1, int y1) {
  // The product is taken before the integer division, which cuts toward zero. From 40 to 140 the
  // moves go 50, 60 and so on up to 140. From 40 to 41 the first nine stay at 40 and the tenth,
  // with k at 10, reaches 41. Dividing first would turn a distance below 10 into no movement at
  // all.
  std::vector<std::string> moves;
  for (int k = 1; k <= 10; ++k)
    moves.push_back("move to " + std::to_string(x0 + (x1 - x0) * k / 10) + "," +
                    std::to_string(y0 + (y1 - y0) * k / 10));
  return moves;
}

// The left list is taken by value and extended, so neither operand changes. A braced list cannot
// stand beside +, so the tables spell out the vector type of the parts they join.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The glide's readings: ten moves 0.01 s apart, starting at `from`.
std::vector<double> glide_times(double from) {
  // The first reading is `from` itself and the last is `from` + 0.09. In the drag case
  // glide_times(0.2) therefore ends at 0.29, and the release follows one pause later at 0.39.
  std::vector<double> times;
  for (int k = 0; k < 10; ++k) times.push_back(from + k * 0.01);
  return times;
}

// Joins times the way the operator above joins operations. Both lists of a case have to be put
// together in the same order, because the test pairs them by index.
std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ActionKinds : public PlaybackFixture {
protected:
  // Reads the whole log of the fake injector, which keeps growing through a test. The result
  // describes a single step only while the test has performed a single step.
  std::vector<std::string> injected() {
    std::vector<std::string> out;
    for (const auto& op : input.fake_injector().log()) out.push_back(injected_text(op));
    return out;
  }
  // A step at (40, 25) with the given members after its own.
  static steps::StepPtr step_with(const char* action,
                                  std::vector<std::pair<std::string, steps::Value>> members) {
    // The 0.5 given here appears in none of the expected times, since perform_click starts
    // injecting at once. The members are this function's own copy, so their values can be moved
    // into the step without emptying the table's case.
    auto step = point_step(40, 25, 0.5, action);
    for (auto& [name, value] : members) step->set(name, std::move(value));
    return step;
  }
};

// The value of a drag's `to` member. It is a plain object, so it goes into a case's member list
// like a number or a text.
steps::Object end_point(int x, int y) {
  steps::Object p;
  p.set("x", x);
  p.set("y", y);
  return p;
}

// One row of the table: a step to perform and the full record it must leave. `ops` and `times` run
// in parallel and must have the same length. gtest builds test names from `name`, so it must be
// unique in its table and hold just letters, digits and underscores.
struct KindCase {
  const char* name;
  const char* action;
  std::vector<std::pair<std::string, steps::Value>> members;
  std::vector<std::string> ops;
  std::vector<double> times;  // seconds after the call began
  // Seconds until perform_click returns. This includes the pause after the last operation, so a
  // lone click at 0.0 still takes 0.1.
  double duration;
};

class KindSequences : public ActionKinds, public testing::WithParamInterface<KindCase> {};

TEST_P(KindSequences, InjectsInOrderWithHoldsWaitedAndReleased) {
  const auto& c = GetParam();
  // Taken before the call, because the expected times count from here and not from the first
  // operation.
  const double start = clock.now();
  playback::perform_click(step_with(c.action, c.members));

  EXPECT_EQ(injected(), c.ops);
  const auto log = input.fake_injector().log();
  // Fatal on purpose: the loop below indexes `times` by log position and would run past its end if
  // more was injected than expected.
  ASSERT_EQ(log.size(), c.times.size());
  for (std::size_t i = 0; i < log.size(); ++i)
    EXPECT_NEAR(log[i].time - start, c.times[i], 1e-9) << i << ": " << c.ops[i];
  // Times are sums of fractions such as 0.1 and 0.01 that binary floating point cannot hold
  // exactly, so they are compared within a tolerance far below the shortest gap, 0.01.
  EXPECT_NEAR(clock.now() - start, c.duration, 1e-9);
  // The fake injector tracks what is still down, so this catches a key or button left pressed even
  // when the log reads as expected.
  EXPECT_TRUE(input.fake_injector().held_keys().empty());
  EXPECT_TRUE(input.fake_injector().held_buttons().empty());
}

// The separate move that opens scrolls, holds and drags. A plain click has its point in the click
// itself and logs no move. With a modifier, the key goes down before this move.
const std::string MOVE_TO_STEP = "move to 40,25";

// Operations are 0.1 apart, except that two clicks of a double click are 0.2 apart and glide moves
// 0.01. A hold takes the place of the pause after the press instead of adding to it. In
// shift_drag_held the key goes down at 0.0, the move comes at 0.1, the press at 0.2 and the first
// glide move at 1.2. The last glide move is at 1.29, the release at 1.39, the key up at 1.49 and
// the return at 1.59. A scroll without an amount turns one notch.
INSTANTIATE_TEST_SUITE_P(
    Table, KindSequences,
    testing::Values(
        KindCase{"middle", "Middle Click", {}, {"click 2 at 40,25"}, {0.0}, 0.1},
        KindCase{"back", "Back Click", {}, {"click 8 at 40,25"}, {0.0}, 0.1},
        KindCase{"forward", "Forward Click", {}, {"click 9 at 40,25"}, {0.0}, 0.1},
        KindCase{"shift_middle",
                 "Shift Middle Click",
                 {},
                 {"down shift", "click 2 at 40,25", "up shift"},
                 {0.0, 0.1, 0.2},
                 0.3},
        KindCase{"ctrl_back",
                 "Ctrl Back Click",
                 {},
                 {"down ctrl", "click 8 at 40,25", "up ctrl"},
                 {0.0, 0.1, 0.2},
                 0.3},
        KindCase{"alt_forward",
                 "Alt Forward Click",
                 {},
                 {"down alt", "click 9 at 40,25", "up alt"},
                 {0.0, 0.1, 0.2},
                 0.3},
        KindCase{"right_double",
                 "Right Double Click",
                 {},
                 {"click 3 at 40,25", "click 3 at 40,25"},
                 {0.0, 0.2},
                 0.3},
        KindCase{"middle_double",
                 "Middle Double Click",
                 {},
                 {"click 2 at 40,25", "click 2 at 40,25"},
                 {0.0, 0.2},
                 0.3},
        KindCase{"scroll_down_3",
                 "Scroll Down",
                 {{"amount", 3}},
                 {MOVE_TO_STEP, "scroll down 3 at 40,25"},
                 {0.0, 0.1},
                 0.2},
        KindCase{"scroll_up_default",
                 "Scroll Up",
                 {},
                 {MOVE_TO_STEP, "scroll up 1 at 40,25"},
                 {0.0, 0.1},
                 0.2},
        KindCase{"scroll_left_100",
                 "Scroll Left",
                 {{"amount", 100}},
                 {MOVE_TO_STEP, "scroll left 100 at 40,25"},
                 {0.0, 0.1},
                 0.2},
        KindCase{"scroll_right",
                 "Scroll Right",
                 {},
                 {MOVE_TO_STEP, "scroll right 1 at 40,25"},
                 {0.0, 0.1},
                 0.2},
        // A hold replaces the click by a press and a release that long after.
        KindCase{"left_held",
                 "Left Click",
                 {{"hold", 1.5}},
                 {MOVE_TO_STEP, "button down 1", "button up 1"},
                 {0.0, 0.1, 1.6},
                 1.7},
        KindCase{"back_held_whole",
                 "Back Click",
                 {{"hold", 2}},
                 {MOVE_TO_STEP, "button down 8", "button up 8"},
                 {0.0, 0.1, 2.1},
                 2.2},
        KindCase{"ctrl_held",
                 "Ctrl Click",
                 {{"hold", 0.5}},
                 {"down ctrl", MOVE_TO_STEP, "button down 1", "button up 1", "up ctrl"},
                 {0.0, 0.1, 0.2, 0.7, 0.8},
                 0.9},
        // A hold of 0 is a plain click, injected as before.
        KindCase{"zero_hold", "Right Click", {{"hold", 0}}, {"click 3 at 40,25"}, {0.0}, 0.1},
        // A double click is never held: its hold is not read.
        KindCase{"double_not_held",
                 "Double Click",
                 {{"hold", 5}},
                 {"click 1 at 40,25", "click 1 at 40,25"},
                 {0.0, 0.2},
                 0.3},
        KindCase{"drag",
                 "Drag",
                 {{"to", end_point(140, 75)}},
                 std::vector<std::string>{MOVE_TO_STEP, "button down 1"} + glide(40, 25, 140, 75) +
                     std::vector<std::string>{"button up 1"},
                 std::vector<double>{0.0, 0.1} + glide_times(0.2) + std::vector<double>{0.39},
                 0.49},
        KindCase{
            "shift_drag_held",
            "Shift Drag",
            {{"hold", 1}, {"to", end_point(-60, 25)}},
            std::vector<std::string>{"down shift", MOVE_TO_STEP, "button down 1"} +
                glide(40, 25, -60, 25) + std::vector<std::string>{"button up 1", "up shift"},
            std::vector<double>{0.0, 0.1, 0.2} + glide_times(1.2) + std::vector<double>{1.39, 1.49},
            1.59},
        KindCase{
            "ctrl_drag",
            "Ctrl Drag",
            {{"to", end_point(40, 35)}},
            std::vector<std::string>{"down ctrl", MOVE_TO_STEP, "button down 1"} +
                glide(40, 25, 40, 35) + std::vector<std::string>{"button up 1", "up ctrl"},
            std::vector<double>{0.0, 0.1, 0.2} + glide_times(0.3) + std::vector<double>{0.49, 0.59},
            0.69},
        KindCase{
            "alt_drag",
            "Alt Drag",
            {{"to", end_point(41, 25)}},
            std::vector<std::string>{"down alt", MOVE_TO_STEP, "button down 1"} +
                glide(40, 25, 41, 25) + std::vector<std::string>{"button up 1", "up alt"},
            std::vector<double>{0.0, 0.1, 0.2} + glide_times(0.3) + std::vector<double>{0.49, 0.59},
            0.69},
        // Keys and text go to the focus: the pointer stays where it is.
        KindCase{"key", "Key", {{"keys", "Ctrl+S"}}, {"keys Ctrl+S"}, {0.0}, 0.1},
        KindCase{"key_alone", "Key", {{"keys", "enter"}}, {"keys Enter"}, {0.0}, 0.1},
        KindCase{"key_super", "Key", {{"keys", "Super+Left"}}, {"keys Super+Left"}, {0.0}, 0.1},
        KindCase{"type", "Type", {{"text", "Grüße, €5"}}, {"type Grüße, €5"}, {0.0}, 0.1}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Like KindCase but without times, since these cases are about where things happen; their order is
// still checked through `ops`.
struct KindAtPointerCase {
  const char* name;
  const char* action;
  std::vector<std::pair<std::string, steps::Value>> members;
  std::vector<std::string> ops;
};

class KindsAtThePointer : public ActionKinds,
                          public testing::WithParamInterface<KindAtPointerCase> {};

// The pointer is at (300, 200); the step's own point is never used.
TEST_P(KindsAtThePointer, NeverMovesThePointerToTheStep) {
  const auto& c = GetParam();
  // Differs from the step's (40, 25) on both axes, so an operation that used the step's point
  // would show other numbers in the log.
  input.fake_injector().put_pointer(300, 200);
  // GetParam gives a const reference, so the flag is added to a copy.
  auto members = c.members;
  members.emplace_back("at_pointer", true);
  playback::perform_click(step_with(c.action, members));
  // The exact comparison also rules out an extra move: a "move to 40,25" before the press would
  // make the lists differ.
  EXPECT_EQ(injected(), c.ops);
  EXPECT_TRUE(input.fake_injector().held_buttons().empty());
}

// Compared with the table above, the leading move is gone from the held, scroll and drag
// sequences. The drag glides from the pointer and not from the step, so its first move is to
// 310,190 and its last to 400,100.
INSTANTIATE_TEST_SUITE_P(
    Table, KindsAtThePointer,
    testing::Values(
        KindAtPointerCase{"middle", "Middle Click", {}, {"click 2 at the pointer, 300,200"}},
        KindAtPointerCase{"held", "Right Click", {{"hold", 0.3}}, {"button down 3", "button up 3"}},
        KindAtPointerCase{"scroll", "Scroll Down", {{"amount", 2}}, {"scroll down 2 at 300,200"}},
        KindAtPointerCase{"drag",
                          "Drag",
                          {{"to", end_point(400, 100)}},
                          std::vector<std::string>{"button down 1"} + glide(300, 200, 400, 100) +
                              std::vector<std::string>{"button up 1"}}),
    [](const testing::TestParamInfo<KindAtPointerCase>& info) {
      return std::string(info.param.name);
    });

// Deviation moves both ends of a drag by the same offset, so that it keeps
// its length and direction.
TEST_F(ActionKinds, DeviationShiftsADragWhole) {
  // Has to be switched on before the step is performed, because the offset is applied while the
  // step plays.
  window.update([](auto& state) { state.deviation = true; });
  playback::perform_click(step_with("Drag", {{"to", end_point(140, 75)}}));
  const auto log = input.fake_injector().log();
  // Guards the two indexed reads below, at the front of the log and two from its end.
  ASSERT_GE(log.size(), 3u);
  // The first operation is the move to the start of the drag, so its distance from (40, 25) is the
  // offset drawn. With an offset of 3 and -2 the drag must end at (143, 73).
  const int dx = log[0].x - 40, dy = log[0].y - 25;
  EXPECT_TRUE(dx != 0 && dx >= -5 && dx <= 5) << dx;
  EXPECT_TRUE(dy != 0 && dy >= -5 && dy <= 5) << dy;
  // The last entry is the button's release, so the one before it is the final move of the glide.
  const Injected& end = log[log.size() - 2];
  EXPECT_EQ(end.kind, Injected::move);
  EXPECT_EQ(end.x, 140 + dx);
  EXPECT_EQ(end.y, 75 + dy);
}

// One row: a step, the moment a stop arrives and what must be in the log by the end. In the cases
// here `release_at` equals `stop_at`, which is what letting go at once means.
struct HoldStopCase {
  const char* name;
  const char* action;
  std::vector<std::pair<std::string, steps::Value>> members;
  double stop_at;                // seconds after the call began
  std::vector<std::string> ops;  // what was injected in all
  double release_at;             // when the button came up
};

class HoldStopDuring : public ActionKinds, public testing::WithParamInterface<HoldStopCase> {};

// A stop in the middle of a hold or a glide lets the button go at once; a
// drag jumps to its end first, so that what it carries lands where meant.
TEST_P(HoldStopDuring, LetsTheButtonGoAtOnce) {
  const auto& c = GetParam();
  // The stop requested below is meant for a running playback, so the state is set before the step
  // starts.
  steps::is_playing = true;
  const double start = clock.now();
  // perform_click does not return until the step is over, so the stop is booked on the fake clock
  // beforehand and runs when the clock reaches that time during a wait.
  clock.at(start + c.stop_at, [] { playback::request_stop(); });
  playback::perform_click(step_with(c.action, c.members));
  EXPECT_EQ(injected(), c.ops);
  const auto log = input.fake_injector().log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().kind, Injected::button_up);
  EXPECT_NEAR(log.back().time - start, c.release_at, 1e-9);
  // The clock stands at the time of the release itself, so the pause that normally follows a
  // release is not waited after a stop.
  EXPECT_NEAR(clock.now() - start, c.release_at, 1e-9);
  EXPECT_TRUE(input.fake_injector().held_buttons().empty());
}

// In the glide case the moves are due at 0.20, 0.21, 0.22 and so on. A stop at 0.215 comes after
// two of them, so 50,30 and 60,35 are logged, followed by the jump to 140,75. In drag_hold the
// stop comes during the hold, before any glide move, so the jump is the only one.
INSTANTIATE_TEST_SUITE_P(
    Table, HoldStopDuring,
    testing::Values(HoldStopCase{"hold",
                                 "Left Click",
                                 {{"hold", 30}},
                                 0.6,
                                 {MOVE_TO_STEP, "button down 1", "button up 1"},
                                 0.6},
                    HoldStopCase{"drag_hold",
                                 "Drag",
                                 {{"hold", 30}, {"to", end_point(140, 75)}},
                                 2.0,
                                 {MOVE_TO_STEP, "button down 1", "move to 140,75", "button up 1"},
                                 2.0},
                    HoldStopCase{"glide",
                                 "Drag",
                                 {{"to", end_point(140, 75)}},
                                 0.215,
                                 {MOVE_TO_STEP, "button down 1", "move to 50,30", "move to 60,35",
                                  "move to 140,75", "button up 1"},
                                 0.215}),
    [](const testing::TestParamInfo<HoldStopCase>& info) { return std::string(info.param.name); });

// A failure at any operation of a held or dragging sequence leaves no button
// and no modifier down.
TEST_F(ActionKinds, AFailureAtAnyOperationReleasesEverything) {
  for (const char* action : {"Ctrl Click", "Shift Drag"}) {
    // Fails the first operation, then the second and so on, until a run throws nothing. The loop
    // therefore needs no count of operations and keeps covering a sequence that grows longer.
    for (int n = 1;; ++n) {
      auto& injector = input.fake_injector();
      // The log also holds the earlier runs, so the last run is measured from here. An unheld Ctrl
      // Click is three operations and a held one five, so asking for more than three shows that
      // the hold was really played.
      const std::size_t before = injector.log().size();
      injector.fail_at(n);
      bool failed = false;
      // Only an input error counts as the failure asked for; another exception leaves the loop and
      // fails the test.
      try {
        playback::perform_click(step_with(action, {{"hold", 0.5}, {"to", end_point(10, 10)}}));
      } catch (const platform::InputError&) {
        failed = true;
      }
      EXPECT_TRUE(injector.held_buttons().empty()) << action << " failing at " << n;
      EXPECT_TRUE(injector.held_keys().empty()) << action << " failing at " << n;
      if (!failed) {
        // Past the last operation: the whole sequence ran.
        EXPECT_GT(injector.log().size() - before, 3u);
        // The failure set for this n did not come up, so it is cleared. Operations count from 1,
        // and 0 matches none of them.
        injector.fail_at(0);
        break;
      }
    }
  }
}

}  // namespace
