/*
 * Plays the user's part in picking a point or an area, with faked input and window, and checks the
 * resulting step, status, buttons, overlay and script file. A test starts the pick on the UI
 * thread, waits until the worker's mouse listener is live, feeds it presses, moves and releases,
 * and then waits until no pick worker is left. That order matters: input sent before the listener
 * is live could be missed, and results read before the worker has ended could be incomplete.
 * Refused picks and clicks at the pointer start no worker and are checked at once.
 */
#include <optional>
#include <vector>

#include "capture_fixture.h"

namespace capture_test {
namespace {

using platform::MouseButton;

// The step a point pick at (x, y) should add. It serves as an expectation and as a step already in
// the list, and tests that expect something different change or add single fields. Steps are
// compared whole, so the button, action and delay count as much as the position.
steps::ClickStep point_step(std::int64_t x, std::int64_t y) {
  steps::ClickStep step;
  step.set("x", x);
  step.set("y", y);
  step.set("button", "Button.left");
  step.set("action_type", "Left Click");
  step.set("delay_before_this_click", 0.5);
  return step;
}

// ---- the busy guard ---------------------------------------------------------

struct BusyCase {
  const char* name;
  bool recording;
  bool playing;
  bool area;
};

class BusyGuard : public CaptureTest, public testing::WithParamInterface<BusyCase> {};

TEST_P(BusyGuard, WarnsAndChangesNothingElse) {
  const auto& c = GetParam();
  // A step already in the list makes a stray change visible: the count has to stay 1. Appending it
  // writes no file, so a script file found below would come from the refused pick.
  steps::append_step(std::make_shared<steps::ClickStep>(point_step(1, 2)));
  // The flags are set directly, with no recording or playback behind them; the guard looks at
  // nothing else.
  steps::is_recording = c.recording;
  steps::is_playing = c.playing;

  ui.call(
      [area = c.area] { area ? capture::pick_area_clicked() : capture::pick_location_clicked(); });

  const auto shown = window.state();
  EXPECT_EQ(shown.warnings, (std::vector<std::pair<std::string, std::string>>{
                                {"Busy", "Stop recording/playback first."}}));
  EXPECT_EQ(shown.status, "Ready.");
  // An empty history beside the unchanged text rules out a status that was set and then put back.
  EXPECT_TRUE(shown.status_history.empty());
  EXPECT_TRUE(shown.pick_enabled);
  EXPECT_TRUE(shown.pick_area_enabled);
  EXPECT_EQ(shown.overlay_opened, 0);
  // The refusal comes before a worker, a listener or the overlay is started, which is why nothing
  // is waited for here.
  EXPECT_EQ(capture::pick_workers_running(), 0);
  EXPECT_EQ(input.live_mouse_listeners(), 0);
  EXPECT_EQ(steps::step_count(), 1u);
  EXPECT_FALSE(std::filesystem::exists(steps::SCRIPT_FILE));
  steps::is_recording = false;  // no recording worker to wind down
}

// With both flags set there is still a single warning.
INSTANTIATE_TEST_SUITE_P(Table, BusyGuard,
                         testing::Values(BusyCase{"PointWhileRecording", true, false, false},
                                         BusyCase{"PointWhilePlaying", false, true, false},
                                         BusyCase{"AreaWhileRecording", true, false, true},
                                         BusyCase{"AreaWhilePlaying", false, true, true},
                                         BusyCase{"AreaWhileBoth", true, true, true}),
                         [](const testing::TestParamInfo<BusyCase>& info) {
                           return info.param.name;
                         });

// ---- the point pick ---------------------------------------------------------

struct PointCase {
  const char* name;
  int x;
  int y;
  MouseButton button;
};

// The pressed button varies but the expected step does not: a middle or side press adds a left
// click as well. The right button is absent here because it calls a pick off, as PickCancel
// checks.
class PointPick : public CaptureTest, public testing::WithParamInterface<PointCase> {};

TEST_P(PointPick, AddsALeftClickAtThePressedSpot) {
  const auto& c = GetParam();
  // Shows that the pick appends: this step keeps index 0 and the new one gets index 1.
  steps::append_step(std::make_shared<steps::ClickStep>(point_step(7, 7)));
  ui.call([] { capture::pick_location_clicked(); });
  EXPECT_EQ(window.state().status, "Click anywhere on screen to add that spot...");
  EXPECT_FALSE(window.state().pick_enabled);
  ASSERT_TRUE(input.wait_for_mouse_listeners(1));

  // The release of the press on pick_button itself picks nothing.
  input.release(3, 3);
  // A pick ended by the release would have given up its listener.
  EXPECT_EQ(input.live_mouse_listeners(), 1);
  input.press(c.x, c.y, c.button);
  ASSERT_TRUE(eventually([] { return capture::pick_workers_running() == 0; }));

  const auto recorded = current_steps();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[1], point_step(c.x, c.y));
  const auto shown = window.state();
  EXPECT_EQ(shown.status,
            "Added click at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ").");
  EXPECT_TRUE(shown.pick_enabled);
  EXPECT_EQ(shown.rows.size(), 2u);
  // The key occurs once in each step, so two occurrences mean that the whole list was saved, the
  // earlier step included.
  EXPECT_EQ(occurrences(read_file(steps::SCRIPT_FILE), "\"delay_before_this_click\""), 2);
  EXPECT_EQ(input.live_mouse_listeners(), 0);
}

// Positions left of or above the main screen are negative and have to reach the step unchanged, as
// (-1280, -5) does.
INSTANTIATE_TEST_SUITE_P(
    Table, PointPick,
    testing::Values(PointCase{"Left", 640, 480, platform::left_button},
                    PointCase{"Side", 12, 34, MouseButton{8}},
                    PointCase{"Middle", 0, 0, platform::middle_button},
                    PointCase{"LeftOfTheMainScreen", -1280, -5, platform::left_button}),
    [](const testing::TestParamInfo<PointCase>& info) { return info.param.name; });

using Picking = CaptureTest;

// Not a pick: nothing to listen for, so it is never refused as busy either.
TEST_F(Picking, AddClickAtPointerAppendsALeftClickThatPlaysWhereThePointerIs) {
  steps::append_step(std::make_shared<steps::ClickStep>(point_step(7, 7)));
  // Set just for the call, to show that this action passes where a pick would be refused.
  steps::is_playing = true;
  ui.call([] { capture::add_click_at_pointer_clicked(); });
  steps::is_playing = false;
  // The stored (0, 0) is not where the click will land; at_pointer makes the position that of the
  // pointer. The delay is 0.1 here, against 0.5 for a picked point.
  auto expected = point_step(0, 0);
  expected.set("delay_before_this_click", 0.1);
  expected.set("at_pointer", true);
  const auto recorded = current_steps();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[1], expected);
  const auto shown = window.state();
  EXPECT_EQ(shown.status, "Added click at the pointer.");
  EXPECT_TRUE(shown.warnings.empty());
  ASSERT_EQ(shown.rows.size(), 2u);
  EXPECT_EQ(shown.rows[1], "2. Left Click at the pointer (delay 0.1s)");
  EXPECT_EQ(occurrences(read_file(steps::SCRIPT_FILE), "\"at_pointer\": true"), 1);
  EXPECT_EQ(input.live_mouse_listeners(), 0);
}

TEST_F(Picking, PointPickWithoutListenerAddsNothing) {
  // With no listener to be had, the worker ends by itself. The test therefore waits for the worker
  // and not for a listener, and the prompt stays in the status line.
  input.set_unavailable("no display");
  ui.call([] { capture::pick_location_clicked(); });
  ASSERT_TRUE(eventually([] { return capture::pick_workers_running() == 0; }));
  const auto shown = window.state();
  EXPECT_TRUE(shown.pick_enabled);
  EXPECT_EQ(shown.status, "Click anywhere on screen to add that spot...");
  EXPECT_EQ(steps::step_count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(steps::SCRIPT_FILE));
}

// ---- the area pick ----------------------------------------------------------

struct Input {
  enum Kind { press, release, move } kind;
  int x;
  int y;
  MouseButton button = platform::left_button;
};

// The corners are in ascending order whatever the direction of the drag; x and y are the middle,
// rounded down.
struct Area {
  int x0, y0, x1, y1, x, y;
};

struct AreaCase {
  const char* name;
  std::vector<Input> inputs;
  std::optional<Area> expected;  // none: no step
  // One band for each press that starts a drag, as start x, start y, current x, current y, in drag
  // direction. A press opens a band of no size, a move stretches the latest one and a release
  // leaves it alone: in OnePixelWide the release at (50, 90) still leaves {50, 60, 50, 60}.
  std::vector<std::vector<int>> rubber_bands;
  // The default is the prompt set at the start, for a pick that ends without a message of its own.
  const char* status_without_step = "Click and drag to select an area, then release...";
};

// The area runs from the latest press to the release. Equal points give no step, even after a move
// away and back, but a difference on one axis is enough: (50, 60) to (50, 90) is accepted with its
// middle at (50, 75). The release need not come from the button that was pressed.
class AreaPick : public CaptureTest, public testing::WithParamInterface<AreaCase> {};

TEST_P(AreaPick, AddsTheDraggedArea) {
  const auto& c = GetParam();
  ui.call([] { capture::pick_area_clicked(); });
  {
    const auto shown = window.state();
    EXPECT_EQ(shown.status, "Click and drag to select an area, then release...");
    EXPECT_FALSE(shown.pick_area_enabled);
    EXPECT_TRUE(shown.pick_enabled);
    EXPECT_TRUE(shown.overlay_open);
  }
  ASSERT_TRUE(input.wait_for_mouse_listeners(1));
  // The inputs are sent to the end even if one of them ends the pick. In ReleaseBeforePressCancels
  // the first release does, and the press and release after it must neither draw a band nor add a
  // step.
  for (const auto& in : c.inputs) {
    if (in.kind == Input::press) input.press(in.x, in.y, in.button);
    if (in.kind == Input::release) input.release(in.x, in.y, in.button);
    if (in.kind == Input::move) input.move(in.x, in.y);
  }
  ASSERT_TRUE(eventually([] { return capture::pick_workers_running() == 0; }));

  const auto shown = window.state();
  EXPECT_FALSE(shown.overlay_open);
  EXPECT_EQ(shown.overlay_opened, 1);
  EXPECT_EQ(shown.overlay_rects, c.rubber_bands);
  EXPECT_TRUE(shown.pick_area_enabled);
  const auto recorded = current_steps();
  EXPECT_FALSE(shown.pick_hint);
  if (!c.expected) {
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(shown.status, c.status_without_step);
    EXPECT_FALSE(std::filesystem::exists(steps::SCRIPT_FILE));
    // Without a step there is nothing left to compare, and recorded[0] would be out of range.
    return;
  }
  const Area& a = *c.expected;
  // An area step is a point step at the middle of the area with the corners added.
  steps::ClickStep expected = point_step(a.x, a.y);
  steps::Object area;
  area.set("x0", a.x0);
  area.set("y0", a.y0);
  area.set("x1", a.x1);
  area.set("y1", a.y1);
  expected.set("area", area);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0], expected);
  EXPECT_EQ(shown.status, "Added random-area click.");
  EXPECT_EQ(shown.rows.size(), 1u);
  EXPECT_EQ(occurrences(read_file(steps::SCRIPT_FILE), "\"area\""), 1);
}

// ReverseDrag goes from (201, 301) to (100, 200): the stored corners are sorted while the band
// keeps the drag's direction. The middle is rounded down below zero too: (100 + 201) / 2 gives
// 150, and the area from (-5, -7) to (0, 0) has its middle at -2.5 and -3.5, stored as -3 and -4.
// Plain integer division would give -2 and -3.
INSTANTIATE_TEST_SUITE_P(
    Table, AreaPick,
    testing::Values(
        AreaCase{"Drag",
                 {{Input::press, 100, 200},
                  {Input::move, 150, 260},
                  {Input::move, 201, 301},
                  {Input::release, 201, 301}},
                 Area{100, 200, 201, 301, 150, 250},
                 {{100, 200, 201, 301}}},
        AreaCase{"ReverseDrag",
                 {{Input::press, 201, 301}, {Input::move, 100, 200}, {Input::release, 100, 200}},
                 Area{100, 200, 201, 301, 150, 250},
                 {{201, 301, 100, 200}}},
        AreaCase{"ClickWithoutMotion",
                 {{Input::press, 50, 60}, {Input::release, 50, 60}},
                 std::nullopt,
                 {{50, 60, 50, 60}},
                 "An area needs a drag."},
        AreaCase{"MotionBackToThePressPoint",
                 {{Input::press, 50, 60}, {Input::move, 80, 90}, {Input::release, 50, 60}},
                 std::nullopt,
                 {{50, 60, 80, 90}},
                 "An area needs a drag."},
        AreaCase{"OnePixelWide",
                 {{Input::press, 50, 60}, {Input::release, 50, 90}},
                 Area{50, 60, 50, 90, 50, 75},
                 {{50, 60, 50, 60}}},
        AreaCase{"LeftOfAndAboveTheMainScreen",
                 {{Input::press, -5, 0}, {Input::move, 0, -7}, {Input::release, 0, -7}},
                 Area{-5, -7, 0, 0, -3, -4},
                 {{-5, 0, 0, -7}}},
        AreaCase{"MiddleButtonDrag",
                 {{Input::press, 10, 10, platform::middle_button},
                  {Input::release, 30, 20, platform::middle_button}},
                 Area{10, 10, 30, 20, 20, 15},
                 {{10, 10, 10, 10}}},
        AreaCase{"RightPressCancels",
                 {{Input::press, 10, 10, platform::right_button},
                  {Input::release, 30, 20, platform::right_button}},
                 std::nullopt,
                 {},
                 "Pick cancelled."},
        AreaCase{"RightPressMidDragCancels",
                 {{Input::press, 10, 10},
                  {Input::move, 40, 40},
                  {Input::press, 40, 40, platform::right_button}},
                 std::nullopt,
                 {{10, 10, 40, 40}},
                 "Pick cancelled."},
        AreaCase{"MotionBeforePressDrawsNothing",
                 {{Input::move, 5, 5}, {Input::press, 10, 10}, {Input::release, 12, 14}},
                 Area{10, 10, 12, 14, 11, 12},
                 {{10, 10, 10, 10}}},
        AreaCase{"SecondPressStartsANewBand",
                 {{Input::press, 10, 10},
                  {Input::move, 20, 20},
                  {Input::press, 30, 30},
                  {Input::move, 40, 45},
                  {Input::release, 40, 45, platform::right_button}},
                 Area{30, 30, 40, 45, 35, 37},
                 {{10, 10, 20, 20}, {30, 30, 40, 45}}},
        AreaCase{"ReleaseBeforePressCancels",
                 {{Input::release, 3, 3}, {Input::press, 4, 4}, {Input::release, 9, 9}},
                 std::nullopt,
                 {}}),
    [](const testing::TestParamInfo<AreaCase>& info) { return info.param.name; });

// ---- calling a pick off ------------------------------------------------------

struct CancelCase {
  const char* name;
  bool area;
  bool by_escape;  // otherwise by a right press
  // Starts a band first, so that a cancel has something to throw away.
  bool mid_drag;
};

class PickCancel : public CaptureTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(PickCancel, EndsWithNoStepAndSaysSo) {
  const auto& c = GetParam();
  steps::append_step(std::make_shared<steps::ClickStep>(point_step(7, 7)));
  ui.call(
      [area = c.area] { area ? capture::pick_area_clicked() : capture::pick_location_clicked(); });
  // The hint is there for as long as the pick runs; its absence afterwards is checked below.
  EXPECT_EQ(window.state().pick_hint, c.area ? "Drag the area to click in. Esc cancels."
                                             : "Click the point to add. Esc cancels.");
  ASSERT_TRUE(input.wait_for_mouse_listeners(1));
  if (c.mid_drag) {
    input.press(100, 100);
    input.move(150, 170);
  }
  if (c.by_escape) {
    // Escape arrives through the hint and not through the mouse listener, so the waiting worker
    // has to end without another mouse event.
    ASSERT_TRUE(window.press_escape_on_hint());
  } else {
    // The same spot as in WithoutEscapeThePointPickAddsItsStep, where a left press does add a
    // step.
    input.press(300, 300, platform::right_button);
  }
  ASSERT_TRUE(eventually([] { return capture::pick_workers_running() == 0; }));

  const auto shown = window.state();
  EXPECT_EQ(shown.status, "Pick cancelled.");
  EXPECT_FALSE(shown.pick_hint);
  EXPECT_FALSE(shown.overlay_open);
  EXPECT_TRUE(shown.pick_enabled);
  EXPECT_TRUE(shown.pick_area_enabled);
  // The earlier step alone is left, and since a cancelled pick saves nothing, there is no script
  // file either.
  EXPECT_EQ(current_steps(), std::vector<steps::ClickStep>{point_step(7, 7)});
  EXPECT_FALSE(std::filesystem::exists(steps::SCRIPT_FILE));
  EXPECT_EQ(input.live_mouse_listeners(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PickCancel,
                         testing::Values(CancelCase{"PointByEscape", false, true, false},
                                         CancelCase{"PointByRightClick", false, false, false},
                                         CancelCase{"AreaByEscape", true, true, false},
                                         CancelCase{"AreaByEscapeMidDrag", true, true, true},
                                         CancelCase{"AreaByRightClick", true, false, false}),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                           return info.param.name;
                         });

// A control for the table above: the same pick, not called off, adds its step.
TEST_F(Picking, WithoutEscapeThePointPickAddsItsStep) {
  ui.call([] { capture::pick_location_clicked(); });
  ASSERT_TRUE(input.wait_for_mouse_listeners(1));
  input.press(300, 300);
  ASSERT_TRUE(eventually([] { return capture::pick_workers_running() == 0; }));
  EXPECT_EQ(current_steps(), std::vector<steps::ClickStep>{point_step(300, 300)});
  EXPECT_FALSE(window.state().pick_hint);
}

TEST_F(Picking, AreaPickWithoutListenerTakesTheCancelPath) {
  // The worker has to close the overlay and enable the button again although no mouse event ever
  // arrives. The status keeps the prompt: "Pick cancelled." is for a pick the user calls off.
  input.set_unavailable("no display");
  ui.call([] { capture::pick_area_clicked(); });
  ASSERT_TRUE(eventually([] { return capture::pick_workers_running() == 0; }));
  const auto shown = window.state();
  EXPECT_FALSE(shown.overlay_open);
  EXPECT_TRUE(shown.pick_area_enabled);
  EXPECT_EQ(shown.status, "Click and drag to select an area, then release...");
  EXPECT_EQ(steps::step_count(), 0u);
}

}  // namespace
}  // namespace capture_test
