/*
 * Plays whole lists through a press of Play and checks the order and timing of countdown, status
 * texts, highlights, waits, breaks and clicks. Time is fake in all but one test: it advances only
 * when the worker sleeps, so waits can be compared almost exactly. Hooks on the clock act as the
 * user in the middle of a wait, on the worker's thread, and must be installed before play(), which
 * returns once the worker is idle. Injected operations carry the clock's time, from which the wait
 * before the first click is worked out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "playback_fixture.h"

namespace {

using playback_test::ERROR_PREFIX;
using playback_test::FINISHED;
using playback_test::PlaybackFixture;

const std::string STARTING = "Starting in 3 seconds...";
const std::string BREAK = "Taking a short random break...";
constexpr double INF = std::numeric_limits<double>::infinity();
// The fake clock starts at 1000 s; the countdown is 3 s.
constexpr double AFTER_COUNTDOWN = 1003.0;

class RunLoop : public PlaybackFixture {
protected:
  void set_switches(bool breaks, bool random_delay) {
    window.update([=](auto& state) {
      state.random_breaks = breaks;
      state.random_delay = random_delay;
    });
  }
  // Seconds from the end of the countdown to the first click; -1 for none.
  double waited_before_first_click() {
    const auto log = input.fake_injector().log();
    if (log.empty()) return -1;
    // The first entry is the click itself only for actions without a modifier; with one it would
    // be the key down.
    return log[0].time - AFTER_COUNTDOWN;
  }
};

TEST_F(RunLoop, ACountOfTwoRunsOut) {
  use_steps({point_step(1, 0), point_step(2, 0)});
  bool stop_shown = true;
  // Once false it stays false, so a single sleep with another button text is enough to fail the
  // test.
  clock.on_sleep([&](double) { stop_shown = stop_shown && window.state().play_text == "Stop"; });
  play("2");

  const auto state = window.state();
  EXPECT_EQ(state.status_history, (std::vector<std::string>{STARTING, "Playing run 1 of 2",
                                                            "Playing run 2 of 2", FINISHED}));
  EXPECT_EQ(clicked_xs(), (std::vector<int>{1, 2, 1, 2}));
  // The highlight follows the step's index in the list and starts again at 0 with each run; at the
  // end it is removed altogether.
  EXPECT_EQ(state.selection_history, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_FALSE(state.selected.has_value());
  EXPECT_TRUE(stop_shown);
  EXPECT_EQ(state.play_text, "Play");
  EXPECT_FALSE(steps::is_playing);
  // The countdown is one sleep of 3 s.
  const auto sleeps = clock.sleeps();
  ASSERT_FALSE(sleeps.empty());
  // Each sleep is recorded as its start and end time, so the difference is its length.
  EXPECT_DOUBLE_EQ(sleeps[0].second - sleeps[0].first, 3.0);
}

TEST_F(RunLoop, AStopDuringTheCountdownPlaysNothing) {
  use_steps({point_step(1, 0)});
  clock.on_sleep([](double) {
    // A press while playing is a stop. The check keeps the hook from pressing when nothing is
    // playing, which would ask for a new start.
    if (steps::is_playing) playback::play_button_clicked();
  });
  // A count of 0 is endless, so only the stop can end this playback.
  play("0");

  const auto state = window.state();
  EXPECT_EQ(state.status_history, (std::vector<std::string>{STARTING, FINISHED}));
  EXPECT_TRUE(state.selection_history.empty());
  EXPECT_EQ(click_count(), 0u);
  EXPECT_EQ(clock.sleeps().size(), 1u);
  EXPECT_EQ(state.play_text, "Play");
}

// The delay is a steps::Value so that whole numbers, floats and big integers can each be tried as
// they might be stored.
struct WaitCase {
  const char* name;
  steps::Value delay;
  double waited;  // seconds from the countdown's end to the click
};

class ExactWaits : public RunLoop, public testing::WithParamInterface<WaitCase> {};

TEST_P(ExactWaits, TheDelayIsWaitedToItsDeadline) {
  use_steps({point_step(1, 0, GetParam().delay)});
  play("1");
  // A tolerance is needed because sums such as 1003 + 0.05 are not exact in binary.
  EXPECT_NEAR(waited_before_first_click(), GetParam().waited, 1e-9);
  // One sleep to the deadline, not a series of ticks: countdown, the wait
  // when there is one, the click's pause.
  EXPECT_EQ(clock.sleeps().size(), GetParam().waited > 0 ? 3u : 2u);
}

// Negative delays of any size and NaN count as no wait at all: they neither raise an error nor add
// a sleep.
INSTANTIATE_TEST_SUITE_P(
    Table, ExactWaits,
    testing::Values(WaitCase{"zero", 0.0, 0}, WaitCase{"whole_zero", 0, 0},
                    WaitCase{"five_hundredths", 0.05, 0.05}, WaitCase{"half", 0.5, 0.5},
                    WaitCase{"eight_tenths", 0.8, 0.8}, WaitCase{"one", 1.0, 1.0},
                    WaitCase{"whole_one", 1, 1.0}, WaitCase{"five", 5.0, 5.0},
                    WaitCase{"negative", -1, 0}, WaitCase{"negative_float", -0.5, 0},
                    WaitCase{"nan", std::numeric_limits<double>::quiet_NaN(), 0},
                    WaitCase{"big_negative", steps::BigInteger{"-100000000000000000000"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A delay too long to finish before the stop, which comes at a set time on the fake clock.
struct StopCase {
  const char* name;
  steps::Value delay;
  double stop_at;  // seconds after the countdown
};

class StopsMidWait : public RunLoop, public testing::WithParamInterface<StopCase> {};

TEST_P(StopsMidWait, EndTheWaitAtTheStopAndClickNothing) {
  // The second step has no delay, so it would click at once if the stop merely cut the first wait
  // short and the run went on.
  use_steps({point_step(1, 0, GetParam().delay), point_step(2, 0)});
  clock.at(AFTER_COUNTDOWN + GetParam().stop_at, [] { playback::play_button_clicked(); });
  play("0");
  EXPECT_EQ(click_count(), 0u);
  // The clock must stand exactly at the stop. For "long" that is 1003.012, where a wait that ran
  // to its end would leave it at 4603.
  EXPECT_DOUBLE_EQ(clock.now(), AFTER_COUNTDOWN + GetParam().stop_at);
  EXPECT_EQ(window.state().status_history.back(), FINISHED);
  EXPECT_EQ(window.state().play_text, "Play");
}

INSTANTIATE_TEST_SUITE_P(Table, StopsMidWait,
                         testing::Values(StopCase{"endless", INF, 42.5},
                                         StopCase{"long", 3600.0, 0.012},
                                         StopCase{"one_second", 1.0, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunLoop, AStopDuringTheCountdownEndsItAtOnce) {
  use_steps({point_step(1, 0)});
  // The countdown runs from 1000 to 1003, so this falls inside it. The stop is requested directly
  // here, not by a press of the button.
  clock.at(1001.25, [] { playback::request_stop(); });
  play("0");
  EXPECT_DOUBLE_EQ(clock.now(), 1001.25);
  EXPECT_EQ(click_count(), 0u);
  EXPECT_EQ(window.state().status_history, (std::vector<std::string>{STARTING, FINISHED}));
}

// Runs on the real clock, without the fixture, because the fake one cannot show that a sleeping
// thread is really woken. The wait returns true when its condition holds and false when the
// deadline passes first.
TEST(RealClock, AWaitEndsWhenWokenAndAtItsDeadlineOtherwise) {
  auto& clock = platform::real_clock();
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    // Set before the wake, so that the woken wait finds its condition true.
    stop = true;
    clock.wake();
  });
  // An endless wait can only end by the wake.
  EXPECT_TRUE(
      clock.wait_until(std::numeric_limits<double>::infinity(), [&] { return stop.load(); }));
  // The thread refers to the locals above and must have ended before they go away.
  stopper.join();
  const double deadline = clock.now() + 0.02;
  EXPECT_FALSE(clock.wait_until(deadline, [] { return false; }));
  EXPECT_GE(clock.now(), deadline);
}

// The two switches, the scripted answers to the draws, and the draws and wait they should lead to.
struct SwitchCase {
  const char* name;
  bool breaks;
  bool random_delay;
  std::vector<double> draws;  // what uniform01 answers, in order
  std::vector<std::string> calls;
  double waited;
};

class Switches : public RunLoop, public testing::WithParamInterface<SwitchCase> {};

TEST_P(Switches, DrawOnlyWhatIsSwitchedOn) {
  const auto& c = GetParam();
  set_switches(c.breaks, c.random_delay);
  random.script_uniform01(c.draws);
  use_steps({point_step(1, 0, 0.0)});
  play("1");
  // Compares the draws themselves, so a draw made for a switched-off feature fails the case even
  // if its result is ignored.
  EXPECT_EQ(random.calls(), c.calls);
  EXPECT_NEAR(waited_before_first_click(), c.waited, 1e-9);
  EXPECT_EQ(window.state().status_history,
            (std::vector<std::string>{STARTING, "Playing run 1 of 1", FINISHED}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Switches,
    testing::Values(SwitchCase{"both_off", false, false, {}, {}, 0},
                    SwitchCase{"delay_on", false, true, {0.25}, {"uniform01"}, 0.25},
                    SwitchCase{"breaks_on", true, false, {0.005}, {"uniform01"}, 0},
                    SwitchCase{
                        "both_on", true, true, {0.9, 0.95}, {"uniform01", "uniform01"}, 0.95}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunLoop, ABreakWaitsTenToThirtySecondsThenTheRunGoesOn) {
  set_switches(true, false);
  random.script_uniform01({0.004});
  use_steps({point_step(1, 0, 0.0)});
  play("1");

  EXPECT_EQ(random.calls(), (std::vector<std::string>{"uniform01", "uniform 10 30"}));
  // The run's text is shown a second time after the break, because the break's own text had
  // replaced it.
  EXPECT_EQ(window.state().status_history,
            (std::vector<std::string>{STARTING, "Playing run 1 of 1", BREAK, "Playing run 1 of 1",
                                      FINISHED}));
  EXPECT_EQ(click_count(), 1u);
  const double length = random.uniform_results().at(0);
  // The step has no delay of its own, so the whole wait is the length drawn for the break.
  EXPECT_NEAR(waited_before_first_click(), length, 1e-9);
}

TEST_F(RunLoop, AStopDuringABreakSkipsTheClick) {
  set_switches(true, false);
  // A draw of 0.0 brings on a break. It lasts at least 10 s, so the stop at 2 s falls inside it.
  random.script_uniform01({0.0});
  use_steps({point_step(1, 0, 0.0)});
  clock.at(AFTER_COUNTDOWN + 2.0, [] { playback::play_button_clicked(); });
  play("0");
  EXPECT_EQ(click_count(), 0u);
  EXPECT_DOUBLE_EQ(clock.now(), AFTER_COUNTDOWN + 2.0);
  // After a stop the run's text does not come back: the break is followed directly by the end.
  EXPECT_EQ(window.state().status_history,
            (std::vector<std::string>{STARTING, "Playing run 1 (infinite - press Stop to end)",
                                      BREAK, FINISHED}));
}

// At one break in 200 steps, 4000 steps give about 20. The bounds of 8 and 35 are wide enough for
// ordinary chance but fail if the rate is off by a large factor.
TEST_F(RunLoop, BreaksComeAboutOnceInTwoHundredSteps) {
  set_switches(true, false);
  constexpr int steps_played = 4000;
  std::vector<steps::StepPtr> list;
  for (int i = 0; i < steps_played; ++i) list.push_back(point_step(i, 0, 0, "No Click"));
  use_steps(list);
  play("1");

  const auto history = window.state().status_history;
  const auto breaks = std::count(history.begin(), history.end(), BREAK);
  EXPECT_GE(breaks, 8);
  EXPECT_LE(breaks, 35);
  const auto lengths = random.uniform_results();
  // Random delays are off, so each uniform draw is the length of one break and the two counts must
  // agree.
  EXPECT_EQ(static_cast<long>(lengths.size()), breaks);
  for (double length : lengths) {
    EXPECT_GE(length, 10.0);
    EXPECT_LE(length, 30.0);
  }
  EXPECT_EQ(history.back(), FINISHED);
}

struct BadDelayCase {
  const char* name;
  std::optional<steps::Value> delay;  // nothing: the member is missing
};

class BadDelays : public RunLoop, public testing::WithParamInterface<BadDelayCase> {};

TEST_P(BadDelays, EndThePlaybackWithTheErrorStatus) {
  auto bad = point_step(2, 0);
  // A member is dropped by replacing the whole step with an empty one and putting back only the
  // coordinates.
  if (GetParam().delay) {
    bad->set("delay_before_this_click", *GetParam().delay);
  } else {
    *bad = steps::ClickStep{};
    bad->set("x", 2);
    bad->set("y", 0);
  }
  use_steps({point_step(1, 0), bad, point_step(3, 0)});
  play("3");

  const auto state = window.state();
  // The bad delay ends the whole playback, not just its step: neither the third step nor runs 2
  // and 3 are played.
  EXPECT_EQ(clicked_xs(), (std::vector<int>{1}));
  ASSERT_GE(state.status_history.size(), 3u);
  EXPECT_EQ(state.status_history.end()[-2], "Playing run 1 of 3");
  // A search limited to position 0 is a prefix test. It requires the step's number, counted from
  // 1, and leaves the rest of the message open.
  EXPECT_EQ(state.status_history.back().rfind(ERROR_PREFIX + "step 2", 0), 0u)
      << state.status_history.back();
  EXPECT_EQ(state.play_text, "Play");
  EXPECT_FALSE(state.selected.has_value());
  EXPECT_FALSE(steps::is_playing);
}

// Nothing is converted: the text "0.5" is not read as a number and true does not count as 1.
INSTANTIATE_TEST_SUITE_P(Table, BadDelays,
                         testing::Values(BadDelayCase{"missing", std::nullopt},
                                         BadDelayCase{"text", steps::Value("0.5")},
                                         BadDelayCase{"null", steps::Value(nullptr)},
                                         BadDelayCase{"boolean", steps::Value(true)},
                                         BadDelayCase{"array", steps::Value(steps::Array{1})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunLoop, AnInjectorFailureEndsThePlaybackWithItsMessage) {
  use_steps({point_step(1, 0, 0, "Shift Click"), point_step(2, 0)});
  // The second operation is the click, after Shift has gone down. The playback therefore fails
  // with a key held and has to release it on the way out.
  input.fake_injector().fail_at(2);
  play("1");
  EXPECT_EQ(window.state().status_history.back(), ERROR_PREFIX + "injected failure");
  EXPECT_EQ(click_count(), 0u);
  EXPECT_TRUE(input.fake_injector().held_keys().empty());
}

// Action names are case-sensitive, so "left click" is unknown. Its step is still highlighted and
// its delay still waited, but no click and no pause follow.
TEST_F(RunLoop, AnUnknownActionInjectsNothingAndTheRunGoesOn) {
  use_steps({point_step(1, 0), point_step(2, 0, 0.5, "left click"), point_step(3, 0)});
  play("1");
  EXPECT_EQ(clicked_xs(), (std::vector<int>{1, 3}));
  EXPECT_EQ(window.state().selection_history, (std::vector<int>{0, 1, 2}));
  // countdown, the first click's pause, the 0.5 s wait, the last click's pause
  EXPECT_EQ(clock.sleeps().size(), 4u);
  EXPECT_EQ(window.state().status_history.back(), FINISHED);
}

TEST_F(RunLoop, DeletingTheHighlightedStepDuringItsWaitSkipsTheNext) {
  use_steps({point_step(1, 0), point_step(2, 0, 1.0), point_step(3, 0), point_step(4, 0)});
  bool deleted = false;
  clock.on_sleep([&](double) {
    // Two highlights mean that the second step is the current one and its 1 s wait has begun.
    if (!deleted && window.state().selection_history.size() == 2)
      deleted = steps::remove_step_at(1).has_value();
  });
  play("1");
  EXPECT_TRUE(deleted);
  // The step under way is still clicked although it has left the list. The list is then 1, 3, 4
  // and the run goes on at index 2, which is now 4, so 3 is passed over.
  EXPECT_EQ(clicked_xs(), (std::vector<int>{1, 2, 4}));
}

// A run keeps the list it started with, and the next run takes the current one: the first still
// clicks 2 after the replacement, the second plays 10, 20 and 30.
TEST_F(RunLoop, ALoadDuringARunReachesTheNextRun) {
  use_steps({point_step(1, 0), point_step(2, 0, 0.5)});
  auto loaded = std::make_shared<steps::StepList>(
      steps::StepList{point_step(10, 0), point_step(20, 0), point_step(30, 0)});
  bool replaced = false;
  clock.on_sleep([&](double) {
    if (!replaced && window.state().selection_history.size() == 2) {
      steps::replace_list(loaded);
      replaced = true;
    }
  });
  play("2");
  EXPECT_EQ(clicked_xs(), (std::vector<int>{1, 2, 10, 20, 30}));
}

TEST_F(RunLoop, AStopDuringAClickLetsTheWholeSequenceFinish) {
  use_steps({point_step(1, 0, 0, "Shift Double Click"), point_step(2, 0)});
  clock.on_sleep([this](double) {
    // Stops in the sleep between the two clicks of the double click, while Shift is down.
    if (click_count() == 1) steps::is_playing = false;
  });
  play("1");
  const auto log = input.fake_injector().log();
  // Key down, two clicks and key up: the stop takes effect only between steps, so no key stays
  // down and the second step is not even highlighted.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log.back().kind, platform::fake::Injected::key_up);
  EXPECT_EQ(clicked_xs(), (std::vector<int>{1, 1}));
  EXPECT_EQ(window.state().selection_history, (std::vector<int>{0}));
}

TEST_F(RunLoop, AnEditSavedDuringTheWaitAppliesToThatClick) {
  const auto step = point_step(1, 0, 0.5);
  use_steps({step});
  clock.on_sleep([&](double) {
    // The first sleep is the countdown and the second the step's wait, so the edit lands just
    // before the click.
    if (clock.sleeps().size() == 2) {
      steps::set_member(step, "x", 77);
      steps::set_member(step, "delay_before_this_click", 5.0);
    }
  });
  play("1");
  // The coordinates are read after the wait but the delay before it, so x becomes 77 while the 5 s
  // play no part.
  EXPECT_EQ(clicked_xs(), (std::vector<int>{77}));
  EXPECT_NEAR(waited_before_first_click(), 0.5, 1e-9);  // the delay under way stays
}

TEST_F(RunLoop, TheClosingStepsReleaseAnyKeyLeftDown) {
  use_steps({point_step(1, 0)});
  // Pressed by the test itself and not by a step, so only the general release at the end of a
  // playback can let it go.
  input.injector().key_down(platform::ModifierKey::ctrl);
  play("1");
  EXPECT_TRUE(input.fake_injector().held_keys().empty());
}

struct ClosingCase {
  const char* set_during_playback;
  const char* final_status;
};

class ClosingStatus : public RunLoop, public testing::WithParamInterface<ClosingCase> {};

// Another part of the program may set the status while a playback runs. The text is set after the
// only click, so nothing but the closing step can still replace it.
TEST_P(ClosingStatus, KeepsOnlyStoppedAndErrorTexts) {
  use_steps({point_step(1, 0)});
  const std::string text = GetParam().set_during_playback;
  clock.on_sleep([&](double) {
    if (click_count() == 1) window.set_status(text);
  });
  play("1");
  // Looks at the current status and not at the history, since a text that is kept is not followed
  // by a closing one.
  EXPECT_EQ(window.state().status, GetParam().final_status);
}

// The comparison is case-sensitive: "stopped" and "Error" are replaced by the closing text. A
// lower-case "error" is enough to keep a text even when it is only a folder in a path.
INSTANTIATE_TEST_SUITE_P(
    Table, ClosingStatus,
    testing::Values(ClosingCase{"Stopped. Recorded 3 clicks.", "Stopped. Recorded 3 clicks."},
                    ClosingCase{"Saved to /home/u/error/a.json", "Saved to /home/u/error/a.json"},
                    ClosingCase{"stopped", "Playback finished!"},
                    ClosingCase{"Error", "Playback finished!"},
                    ClosingCase{"Recording...", "Playback finished!"}));

}  // namespace
