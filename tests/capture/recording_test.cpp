/*
 * Drives the recorder from start to stop through fake input, a fake clock and a fake window, and
 * checks the steps, the window's texts, the listeners and the written script. Pressing Record
 * starts a worker thread that opens the listeners and then ticks; the fixture holds it inside a
 * tick until release_gate, so a stopped recording can still have live listeners. The step list and
 * the recording flag are shared by all threads, and many tests check that a stopped worker no
 * longer adds to them. What ends on the worker's thread is awaited with eventually, while steps
 * are checked as soon as the input call returns.
 */
#include <algorithm>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include "capture_fixture.h"

namespace capture_test {
namespace {

using platform::Key;
using platform::MouseButton;

// ---- delays -----------------------------------------------------------------

struct RoundingCase {
  // The input as the double that the literal is stored as, which may lie slightly above or below
  // the decimal number written in the table.
  double seconds;
  double expected;
};

class Rounding : public testing::TestWithParam<RoundingCase> {};

// The comparison is exact, with no tolerance: the result must be the very double that the expected
// literal stands for, since that is what ends up in the script.
TEST_P(Rounding, KeepsTheNearestHundredthOfTheExactValue) {
  EXPECT_EQ(capture::round_to_hundredths(GetParam().seconds), GetParam().expected);
}

// Only 0.125 and 0.375 are exact halves in binary, so only they go to the even digit: 12.5 to 12
// and 37.5 to 38. Multiplying by 100 first and then rounding would not do: 2.675 is stored a
// little below its half, but the product comes out as exactly 267.5 and would give 2.68. The last
// row turns 0.30000000000000004 into plain 0.3.
INSTANTIATE_TEST_SUITE_P(Table, Rounding,
                         testing::Values(RoundingCase{1.23456, 1.23}, RoundingCase{0.996, 1.0},
                                         RoundingCase{0.004, 0.0},
                                         RoundingCase{0.125, 0.12},  // a true tie: to even
                                         RoundingCase{0.375, 0.38},  // a true tie: to even
                                         RoundingCase{0.135, 0.14},  // stored just above the half
                                         RoundingCase{2.675, 2.67},  // stored just below the half
                                         RoundingCase{0.015, 0.01},  // stored just below the half
                                         RoundingCase{1e-9, 0.0}, RoundingCase{12345.678, 12345.68},
                                         RoundingCase{0.1 + 0.2, 0.3}));

// ---- what a press records ---------------------------------------------------

struct KeyEvent {
  // Left, right and sideless forms of a modifier are separate keys here; the recorder has to bring
  // them together.
  Key key;
  bool down;
};

// One click with a history of modifier keys. The keys in during go down or up in the order listed,
// after the listeners are live.
struct DetectionCase {
  const char* name;
  std::vector<KeyEvent> before_start;  // keys that change before the recording starts
  std::vector<KeyEvent> during;
  MouseButton button;
  const char* expected;
};

class Detection : public CaptureTest, public testing::WithParamInterface<DetectionCase> {};

TEST_P(Detection, RecordsTheActionTypeOfTheHeldModifiers) {
  const auto& c = GetParam();
  // Keys changed before the start reach no recording listener.
  for (const auto& e : c.before_start) e.down ? input.key_press(e.key) : input.key_release(e.key);
  // Listening begins here. What the recorder knows about modifiers comes from key events alone, so
  // a Shift that was already down is unknown to it and the click is a plain Left Click.
  press_record_button();
  for (const auto& e : c.during) e.down ? input.key_press(e.key) : input.key_release(e.key);
  // The negative y stands for a screen above the main one; the coordinate must be kept as it is,
  // neither clamped nor dropped.
  input.click(640, -12, c.button);

  const auto recorded = current_steps();
  ASSERT_EQ(recorded.size(), 1u);
  // The whole step is built and compared, so a member that does not belong to a short click, such
  // as a hold, also fails the test.
  steps::ClickStep expected;
  expected.set("x", 640);
  expected.set("y", -12);
  expected.set("button", platform::button_text(c.button));
  expected.set("action_type", c.expected);
  expected.set("delay_before_this_click", 0.1);  // the worker's first tick
  EXPECT_EQ(recorded[0], expected);
}

// With several modifiers down, one wins: Shift before Ctrl before Alt, whatever the order of
// pressing. AltGr counts as Alt, and a right click ignores them all. The state is kept for each
// modifier, not for each key: with both Shifts down, letting go of one ends Shift, and a sideless
// Ctrl release ends a left Ctrl. Releasing a Shift that was never seen going down changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Detection,
    testing::Values(
        DetectionCase{"Left", {}, {}, platform::left_button, "Left Click"},
        DetectionCase{
            "RightWithShift", {}, {{Key::shift_l, true}}, platform::right_button, "Right Click"},
        DetectionCase{"RightWithCtrlAlt",
                      {},
                      {{Key::ctrl_r, true}, {Key::alt_gr, true}},
                      platform::right_button,
                      "Right Click"},
        DetectionCase{"Middle", {}, {}, platform::middle_button, "Middle Click"},
        DetectionCase{"MiddleWithShift",
                      {},
                      {{Key::shift, true}},
                      platform::middle_button,
                      "Shift Middle Click"},
        DetectionCase{"SideWithCtrl", {}, {{Key::ctrl, true}}, MouseButton{8}, "Ctrl Back Click"},
        DetectionCase{
            "ForwardWithAltGr", {}, {{Key::alt_gr, true}}, MouseButton{9}, "Alt Forward Click"},
        DetectionCase{"ShiftBeforeCtrl",
                      {},
                      {{Key::ctrl_l, true}, {Key::shift_r, true}},
                      platform::left_button,
                      "Shift Click"},
        DetectionCase{"CtrlBeforeAlt",
                      {},
                      {{Key::alt_l, true}, {Key::ctrl_r, true}},
                      platform::left_button,
                      "Ctrl Click"},
        DetectionCase{"AltLeft", {}, {{Key::alt_l, true}}, platform::left_button, "Alt Click"},
        DetectionCase{"AltRight", {}, {{Key::alt_r, true}}, platform::left_button, "Alt Click"},
        DetectionCase{"AltGr", {}, {{Key::alt_gr, true}}, platform::left_button, "Alt Click"},
        DetectionCase{"AltNoSide", {}, {{Key::alt, true}}, platform::left_button, "Alt Click"},
        DetectionCase{"ShiftHeldBeforeStart",
                      {{Key::shift_l, true}},
                      {},
                      platform::left_button,
                      "Left Click"},
        DetectionCase{"ShiftHeldBeforeStartReleasedDuring",
                      {{Key::shift_l, true}},
                      {{Key::ctrl_l, true}, {Key::shift_l, false}},
                      platform::left_button,
                      "Ctrl Click"},
        DetectionCase{"OneOfTwoShiftsReleased",
                      {},
                      {{Key::shift_l, true}, {Key::shift_r, true}, {Key::shift_r, false}},
                      platform::left_button,
                      "Left Click"},
        DetectionCase{"CtrlReleasedAltStillDown",
                      {},
                      {{Key::alt_gr, true}, {Key::ctrl_l, true}, {Key::ctrl, false}},
                      platform::left_button,
                      "Alt Click"},
        DetectionCase{"OtherKey", {}, {{Key::other, true}}, platform::left_button, "Left Click"}),
    [](const testing::TestParamInfo<DetectionCase>& info) { return info.param.name; });

using Recording = CaptureTest;

TEST_F(Recording, StartReplacesTheListAndLeavesTheOldOneIntact) {
  steps::append_step(std::make_shared<steps::ClickStep>());
  steps::append_step(std::make_shared<steps::ClickStep>());
  // Keeps the old list alive past the start, so the test can see that it was replaced and not
  // emptied.
  const auto old_list = steps::current_list();
  window.update([](auto& s) { s.rows = {"1. a", "2. b"}; });

  press_record_button();

  EXPECT_NE(steps::current_list(), old_list);
  EXPECT_EQ(steps::step_count(), 0u);
  // Whoever still holds the old list, as this test does, must find both steps in it.
  EXPECT_EQ(old_list->size(), 2u);
  const auto shown = window.state();
  // The rows of the old list go at the start, not with the first new click.
  EXPECT_TRUE(shown.rows.empty());
  EXPECT_EQ(shown.status, "Recording... click around, then press Stop Recording");
  EXPECT_EQ(shown.record_text, "Stop Recording");
  EXPECT_TRUE(steps::is_recording);
  EXPECT_EQ(input.live_mouse_listeners(), 1);
  EXPECT_EQ(input.live_key_listeners(), 1);
  // Starting writes nothing.
  EXPECT_FALSE(std::filesystem::exists(steps::SCRIPT_FILE));
}

TEST_F(Recording, InANativeWaylandSessionRecordAndF6SayWhyAndChangeNothing) {
  steps::append_step(std::make_shared<steps::ClickStep>());
  const auto old_list = steps::current_list();
  input.set_wayland_native(true);
  // Both ways in must refuse alike: the status says why, the button keeps its text, no listener is
  // opened and the list stays the same object with its one step.
  for (bool by_mouse : {true, false}) {  // the Record button, then F6
    SCOPED_TRACE(by_mouse);
    ui.call([by_mouse] { capture::record_button_clicked(by_mouse); });
    EXPECT_FALSE(steps::is_recording);
    EXPECT_EQ(window.state().status, capture::WAYLAND_RECORDING_STATUS);
    EXPECT_EQ(window.state().record_text, "Record");
    EXPECT_EQ(input.live_mouse_listeners(), 0);
    EXPECT_EQ(steps::current_list(), old_list);
    EXPECT_EQ(steps::step_count(), 1u);
  }
  // The refusal comes before any thread is started, so this can be read at once without waiting.
  EXPECT_EQ(capture::recording_workers_running(), 0);
  EXPECT_FALSE(std::filesystem::exists(steps::SCRIPT_FILE));
}

// A desktop that records through a capture layer records as usual, with its
// own status text, and tells its limits once per run: the first recording
// of a fresh process shows the note, a second one does not.
TEST_F(Recording, ThroughACaptureLayerItRecordsAndTellsItsLimitsOncePerRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child runs the test anew
  input.set_wayland_native(true);
  input.set_recording_reach(platform::RecordingReach::clicks);
  // Counts the copies of the note among the notices, so a second showing would give 2 rather than
  // pass unnoticed.
  auto notes = [&] {
    const auto& shown = window.state().notices;
    return std::count(shown.begin(), shown.end(), std::string(capture::WAYLAND_CAPTURE_NOTE));
  };
  // Whether the note was shown is remembered for the life of the process, and another test may
  // have used it up, so both runs happen in a fresh child. Failed expectations in the child would
  // not reach this process; the child adds up its failures and exits with the sum, which must be
  // 0.
  EXPECT_EXIT(
      {
        int failures = 0;
        for (int run = 1; run <= 2; ++run) {
          press_record_button();
          failures += window.state().status != capture::WAYLAND_CAPTURE_STATUS;
          failures += window.state().record_text != "Stop Recording";
          // The same test serves both runs: the first must add the note and the second must not
          // add another.
          failures += notes() != 1;
          input.key_press(Key::ctrl);
          input.click(12, 34);
          ui.call([] { capture::record_button_clicked(false); });
          const auto recorded = current_steps();
          // The size is tested first, so the step is read only when there is exactly one.
          failures += recorded.size() != 1u ||
                      recorded[0].find("action_type")->as_string() != "Ctrl Click";
          // Ctrl comes up only after the stop; the second run then presses it anew for its own
          // click.
          input.key_release(Key::ctrl);
        }
        std::exit(failures);
      },
      testing::ExitedWithCode(0), "");
}

// The layer passes a click on where the button went down, however long it
// was held and wherever it came up: the step replays what the application got.
TEST_F(Recording, ThroughACaptureLayerALongPressOrADragIsTheClickTheApplicationGot) {
  input.set_wayland_native(true);
  input.set_recording_reach(platform::RecordingReach::clicks);
  press_record_button();
  input.press(100, 100, platform::left_button);
  // Without a capture layer, 0.8 s and a release this far away would make a drag with a hold. Here
  // both are ignored and the step stays a click at (100, 100).
  clock.advance(0.8);
  input.release(300, 250, platform::left_button);
  input.press(40, 40, platform::right_button);
  clock.advance(2.0);
  input.release(40, 40, platform::right_button);
  ui.call([] { capture::record_button_clicked(false); });

  const auto recorded = current_steps();
  ASSERT_EQ(recorded.size(), 2u);
  const std::pair<const char*, std::pair<int, int>> expected[] = {{"Left Click", {100, 100}},
                                                                  {"Right Click", {40, 40}}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(recorded[i].find("action_type")->as_string(), expected[i].first);
    EXPECT_EQ(recorded[i].find("x")->as_int(), expected[i].second.first);
    EXPECT_EQ(recorded[i].find("y")->as_int(), expected[i].second.second);
    // A null result means that the member is absent, which is how a plain click is stored.
    EXPECT_EQ(recorded[i].find("hold"), nullptr);
    EXPECT_EQ(recorded[i].find("to"), nullptr);
  }
}

TEST_F(Recording, DelaysCountFromTheExactReadingOfThePreviousPress) {
  press_record_button();  // the worker's first tick has taken 0.1 s
  clock.advance(0.5);
  input.click(1, 1);
  clock.advance(0.004);
  input.click(2, 2);
  clock.advance(0.004);
  input.click(3, 3);
  clock.advance(1.236);
  input.click(4, 4);

  const auto recorded = current_steps();
  ASSERT_EQ(recorded.size(), 4u);  // releases make no step
  // The first delay is the worker's 0.1 plus 0.5. The two gaps of 0.004 each round to 0.0, and
  // 1.236 rounds to 1.24. Rounding touches only the number that is stored, not the reading from
  // which the next delay counts.
  const double expected[] = {0.6, 0.0, 0.0, 1.24};
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    EXPECT_EQ(*recorded[i].find("delay_before_this_click"), steps::Value(expected[i])) << i;
  }
  EXPECT_EQ(window.state().rows.size(), 4u);
}

// One way of stopping. Clicking the Record button to stop is itself a press that the recorder
// sees, so it has to be dropped again, but only if the last press really lies on the button.
struct StopCase {
  const char* name;
  // False stops by F6, which drops no press even when the last one lies on the button.
  bool by_button;
  int presses;
  // Where the Record button's left and top edges are, from the last press;
  // the button is 150 by 30 pixels.
  int button_dx, button_dy;
  // How many presses stay. It is the number of steps, of rows and of delays in the file, and the
  // number named in the status.
  int kept;
};

constexpr int on_it = -10;     // the last press lies well inside the button
constexpr int far_away = 500;  // the button was pressed from the keyboard or a screen reader

class RecordingStop : public CaptureTest, public testing::WithParamInterface<StopCase> {};

TEST_P(RecordingStop, KeepsThePressesMadeElsewhereAndWritesThem) {
  const auto& c = GetParam();
  // Press i is made at (10 * i, 20 * i), so this index gives the last press's place. Without
  // presses it is 0, which keeps the rectangle valid.
  const int last = c.presses > 0 ? c.presses - 1 : 0;
  window.update([&](auto& s) {
    // With four presses the last is at (30, 60), and on_it puts the button's corner at (20, 50),
    // so it spans x 20 to 169 and y 50 to 79. The press before, at (20, 40), is above it. Left and
    // top edges belong to the button, right and bottom edges do not: an offset of -150 or -30 puts
    // the press just outside.
    s.record_button = platform::ScreenRect{10 * last + c.button_dx, 20 * last + c.button_dy, 150,
                                           30};
  });
  press_record_button();
  for (int i = 0; i < c.presses; ++i) {
    clock.advance(0.5);
    input.click(10 * i, 20 * i);
  }
  if (c.by_button) {
    // The real button's handler runs on the window's thread, and ui.call waits for it, so the list
    // can be read right after.
    ui.call([] { capture::record_button_clicked(); });
  } else {
    capture::record_button_clicked(false);  // F6, on the hotkey thread
  }
  // The worker is still in its tick: a press now is ignored.
  input.click(999, 999);

  const auto recorded = current_steps();
  ASSERT_EQ(recorded.size(), static_cast<std::size_t>(c.kept));
  // Checks which presses stayed, not just how many: the ones kept are the earliest, so what was
  // dropped is the last.
  for (int i = 0; i < c.kept; ++i) EXPECT_EQ(*recorded[i].find("x"), steps::Value(10 * i));
  const auto shown = window.state();
  EXPECT_EQ(shown.rows.size(), static_cast<std::size_t>(c.kept));
  EXPECT_EQ(shown.record_text, "Record");
  EXPECT_EQ(shown.status, "Stopped. " + std::to_string(c.kept) + " clicks recorded.");
  EXPECT_FALSE(steps::is_recording);

  const std::string written = read_file(steps::SCRIPT_FILE);
  // Stopping writes the file even when nothing was recorded, and an empty list is written as an
  // empty array.
  if (c.kept == 0) {
    EXPECT_EQ(written, "[]");
  } else {
    // Every click carries this member exactly once, so counting it counts the steps in the file.
    EXPECT_EQ(occurrences(written, "\"delay_before_this_click\""), c.kept);
  }

  // Lets the worker finish its tick and see that it has been stopped; only then do it and its
  // listeners go away.
  release_gate();
  EXPECT_TRUE(eventually([&] {
    return capture::recording_workers_running() == 0 && input.live_mouse_listeners() == 0 &&
           input.live_key_listeners() == 0;
  }));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordingStop,
    testing::Values(StopCase{"ButtonDropsItsOwnPress", true, 4, on_it, on_it, 3},
                    StopCase{"ButtonPressOnItsTopLeftPixelIsDropped", true, 4, 0, 0, 3},
                    StopCase{"KeyboardOrScreenReaderKeepsAll", true, 3, far_away, far_away, 3},
                    StopCase{"PressJustRightOfTheButtonIsKept", true, 3, -150, on_it, 3},
                    StopCase{"PressJustBelowTheButtonIsKept", true, 3, on_it, -30, 3},
                    StopCase{"F6KeepsAll", false, 3, on_it, on_it, 3},
                    StopCase{"ButtonWithNothingRecorded", true, 0, on_it, on_it, 0},
                    StopCase{"F6WithNothingRecorded", false, 0, on_it, on_it, 0}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(Recording, ANewRecordingWithinATickOfAStopRecordsEachPressOnce) {
  press_record_button();
  clock.advance(1.0);
  input.click(1, 1);
  capture::record_button_clicked(false);
  // Kept to show below that the first recording's list gets no press of the second.
  const auto first_list = steps::current_list();

  // The first worker is still in its tick, its listeners live.
  press_record_button();
  // Both sets of listeners hear the next press, so this is the state in which it could be recorded
  // twice.
  ASSERT_EQ(input.live_mouse_listeners(), 2);
  clock.advance(0.25);
  input.click(2, 2);

  const auto recorded = current_steps();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(*recorded[0].find("x"), steps::Value(2));
  // The new worker's first tick of 0.1 plus 0.25. The delay counts from the second start and not
  // from the last press of the first recording.
  EXPECT_EQ(*recorded[0].find("delay_before_this_click"), steps::Value(0.35));
  EXPECT_EQ(first_list->size(), 1u);

  // The first worker ends at its next test; the second goes on.
  release_gate();
  // The first worker must notice that its own recording is over although another one is running,
  // and must take only its own listeners with it.
  EXPECT_TRUE(eventually([&] {
    return capture::recording_workers_running() == 1 && input.live_mouse_listeners() == 1 &&
           input.live_key_listeners() == 1;
  }));
  input.click(3, 3);
  EXPECT_EQ(steps::step_count(), 2u);
}

TEST_F(Recording, StartsAtTheSameMomentFromTwoThreadsMakeOneRecording) {
  // Opened at once, since these rounds need workers that start and end freely.
  release_gate();
  for (int round = 0; round < 50; ++round) {
    // Holds both threads until each has arrived, so that the two starts fall as close together as
    // possible; fifty rounds give the race many chances.
    std::latch go(2);
    std::thread hotkey([&] {
      go.arrive_and_wait();
      capture::start_recording();
    });
    ui.call([&] {
      go.arrive_and_wait();
      capture::start_recording();
    });
    hotkey.join();
    // Read without waiting: once both calls are back, exactly one of them has started a worker.
    ASSERT_EQ(capture::recording_workers_running(), 1) << round;
    ASSERT_TRUE(eventually([&] { return input.live_mouse_listeners() == 1; }));
    input.click(5, 5);
    // Two recordings would each have heard the click and made two steps.
    ASSERT_EQ(steps::step_count(), 1u) << round;
    capture::stop_recording(false);
    // The next round counts workers again, so none may be left from this one.
    ASSERT_TRUE(eventually([] { return capture::recording_workers_running() == 0; }));
  }
}

TEST_F(Recording, TogglesAtTheSameMomentFromButtonAndF6LeaveOneRecordingAtMost) {
  release_gate();
  for (int round = 0; round < 50; ++round) {
    std::latch go(2);
    std::thread hotkey([&] {
      go.arrive_and_wait();
      capture::record_button_clicked(false);
    });
    ui.call([&] {
      go.arrive_and_wait();
      capture::record_button_clicked();
    });
    hotkey.join();
    // Either one toggle started and the other found nothing to do, or one
    // started and the other stopped it: never two recordings.
    const int expected = steps::is_recording ? 1 : 0;
    ASSERT_TRUE(eventually([&] {
      return capture::recording_workers_running() == expected &&
             input.live_mouse_listeners() == expected;
    })) << round;
    // Only one of the two outcomes leaves a recording to stop.
    if (steps::is_recording) capture::stop_recording(false);
    ASSERT_TRUE(eventually([] { return capture::recording_workers_running() == 0; }));
  }
}

TEST_F(Recording, WithoutListenersRunsWithoutStepsAndSaysWhy) {
  // With this set the fake gives out no listeners, and the same text must reach the user
  // unchanged.
  input.set_unavailable("The X server has no RECORD extension.");
  press_record_button();
  // Failing to listen does not cancel the recording: it runs on, so the button still says stop and
  // works as usual.
  EXPECT_TRUE(steps::is_recording);
  input.click(1, 1);
  // The notice is posted from the worker's thread to the window's, so it shows only after the
  // queue has been worked off.
  ui.drain();
  EXPECT_EQ(window.state().notices,
            std::vector<std::string>{"The X server has no RECORD extension."});
  EXPECT_EQ(window.state().status, "Recording... click around, then press Stop Recording");

  ui.call([] { capture::record_button_clicked(); });
  EXPECT_EQ(window.state().status, "Stopped. 0 clicks recorded.");
  EXPECT_EQ(window.state().record_text, "Record");
}

}  // namespace
}  // namespace capture_test
