// The clicker engine of `tumblewick click` and the Clicker page, on the fake
// clock: the schedule, a count, a duration, an area, a random interval, a
// hold let go on every way out, and what a late click or a stall does.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "playback/clicker.h"
#include "playback_fixture.h"

namespace {

using platform::fake::Injected;
using playback_test::PlaybackFixture;

constexpr double CLICKER_START = 1000.0;  // the fake clock's first reading

class Clicker : public PlaybackFixture {
protected:
  playback::PlaybackOutcome run(const playback::ClickerPlan& plan) {
    steps::is_playing = true;
    const auto outcome = playback::run_clicker(plan);
    steps::is_playing = false;
    return outcome;
  }
  // What was injected since the last forget_log().
  std::vector<Injected> of_kind(Injected::Kind kind) {
    const auto log = input.fake_injector().log();
    std::vector<Injected> ops;
    for (std::size_t i = seen_; i < log.size(); ++i)
      if (log[i].kind == kind) ops.push_back(log[i]);
    return ops;
  }
  void forget_log() { seen_ = input.fake_injector().log().size(); }
  std::size_t seen_ = 0;
  std::vector<double> click_times() {
    std::vector<double> times;
    for (const auto& op : of_kind(Injected::click)) times.push_back(op.time - CLICKER_START);
    return times;
  }
};

struct ScheduleCase {
  const char* name;
  playback::ClickerPlan plan;
  std::vector<double> clicks;  // seconds after the start
  double ends_at;
};

// A plan at the point (40, 25): `count` clicks (0: no limit) every
// `interval` seconds, the first after `first`, for `duration` (0: no limit).
playback::ClickerPlan at_point(double interval, std::int64_t count, double first = 0.0,
                               double duration = 0.0) {
  playback::ClickerPlan plan;
  plan.interval = interval;
  plan.count = count;
  plan.delay_start = first;
  plan.duration = duration;
  plan.at = platform::ScreenPoint{40, 25};
  return plan;
}

class ClickerSchedule : public Clicker, public testing::WithParamInterface<ScheduleCase> {};

TEST_P(ClickerSchedule, ClicksOnTheScheduleAndEndsByItself) {
  const ScheduleCase& c = GetParam();
  const auto outcome = run(c.plan);
  EXPECT_EQ(outcome.end, playback::PlaybackEnd::finished) << outcome.reason;
  const auto times = click_times();
  ASSERT_EQ(times.size(), c.clicks.size()) << testing::PrintToString(times);
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.clicks[i], 1e-9) << i;
  EXPECT_NEAR(clock.now() - CLICKER_START, c.ends_at, 1e-9);
  EXPECT_EQ(playback::clicks_made(), static_cast<std::int64_t>(c.clicks.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClickerSchedule,
    testing::Values(
        // The command line's first click comes at once.
        ScheduleCase{"count_from_now", at_point(0.25, 3), {0.0, 0.25, 0.5}, 0.5},
        // The Clicker page's first click follows one interval.
        ScheduleCase{"count_after_one_interval", at_point(0.25, 3, 0.25), {0.25, 0.5, 0.75}, 0.75},
        // A click due at the end of the duration still comes; none after it.
        ScheduleCase{"duration_of_a_second",
                     at_point(0.1, 0, 0.1, 1.0),
                     {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0},
                     1.0},
        // A duration shorter than the interval clicks never, and still lasts.
        ScheduleCase{"duration_shorter_than_the_interval", at_point(2.0, 0, 2.0, 0.5), {}, 0.5},
        // The count ends it before the duration does.
        ScheduleCase{"count_before_duration", at_point(0.1, 2, 0.1, 5.0), {0.1, 0.2}, 0.2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Clicker, AnAreaDrawsEveryPointInsideItBothEndsIncluded) {
  playback::ClickerPlan plan = at_point(0.01, 400);  // an area takes the place of the point
  plan.area = platform::ScreenRect{10, 20, 3, 2};
  ASSERT_EQ(run(plan).end, playback::PlaybackEnd::finished);
  std::set<std::pair<int, int>> seen;
  for (const auto& op : of_kind(Injected::click)) seen.insert({op.x, op.y});
  const std::set<std::pair<int, int>> all = {{10, 20}, {11, 20}, {12, 20},
                                             {10, 21}, {11, 21}, {12, 21}};
  EXPECT_EQ(seen, all);
}

TEST_F(Clicker, ARandomIntervalStaysWithinItsBoundsAndNeverBelowZero) {
  struct JitterRow {
    double interval;
    double jitter;
  };
  for (const JitterRow row : {JitterRow{0.1, 0.05}, JitterRow{0.01, 0.5}}) {
    forget_log();
    playback::ClickerPlan plan = at_point(row.interval, 200);
    plan.jitter = row.jitter;
    ASSERT_EQ(run(plan).end, playback::PlaybackEnd::finished);
    const auto times = click_times();
    ASSERT_EQ(times.size(), 200u);
    std::set<double> gaps;
    for (std::size_t i = 1; i < times.size(); ++i) {
      const double gap = times[i] - times[i - 1];
      EXPECT_GE(gap, std::max(0.0, row.interval - row.jitter) - 1e-9);
      EXPECT_LE(gap, row.interval + row.jitter + 1e-9);
      gaps.insert(gap);
    }
    EXPECT_GT(gaps.size(), 20u) << "the gaps did not vary";
  }
}

TEST_F(Clicker, AHoldIsLetGoAfterItsTimeAndAtAStopAtOnce) {
  playback::ClickerPlan plan = at_point(1.0, 2);
  plan.button = platform::right_button;
  plan.hold = 0.3;
  ASSERT_EQ(run(plan).end, playback::PlaybackEnd::finished);
  const auto downs = of_kind(Injected::button_down);
  const auto ups = of_kind(Injected::button_up);
  ASSERT_EQ(downs.size(), 2u);
  ASSERT_EQ(ups.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(downs[i].button, platform::right_button);
    EXPECT_NEAR(ups[i].time - downs[i].time, 0.3, 1e-9);
  }

  // A stop in the middle of a long hold lets the button go then.
  forget_log();
  plan.hold = 600.0;
  plan.count = 0;
  const double stop_at = clock.now() + 5.0;
  clock.at(stop_at, [] { playback::request_stop(); });
  EXPECT_EQ(run(plan).end, playback::PlaybackEnd::stopped);
  ASSERT_EQ(of_kind(Injected::button_up).size(), 1u);
  EXPECT_NEAR(of_kind(Injected::button_up)[0].time, stop_at, 1e-9);
  EXPECT_TRUE(input.fake_injector().held_buttons().empty());
}

TEST_F(Clicker, AFailedPressLeavesNoButtonDown) {
  playback::ClickerPlan plan = at_point(0.1, 3);
  plan.hold = 0.05;
  input.fake_injector().fail_at(4);  // the second click's press
  const auto outcome = run(plan);
  EXPECT_EQ(outcome.end, playback::PlaybackEnd::failed);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_TRUE(input.fake_injector().held_buttons().empty());
}

// A click a few milliseconds late is made up; a stall restarts the schedule
// from its end instead of a burst of clicks.
TEST_F(Clicker, ALateClickIsMadeUpAndAStallIsNot) {
  struct LateRow {
    double late;     // how long the third click takes
    double fourth;   // when the fourth click comes, after the start
    double twelfth;  // and the twelfth
  };
  // 5 ms late: the clicks after it come at once until the schedule is met
  // again, and the twelfth is on it. Two seconds late: the schedule starts
  // again from there.
  for (const LateRow row : {LateRow{0.005, 0.007, 0.011}, LateRow{2.0, 2.002, 2.010}}) {
    forget_log();
    const double start = clock.now();
    int clicks = 0;
    input.fake_injector().on_injected([&](const Injected& op) {
      if (op.kind == Injected::click && ++clicks == 3) clock.advance(row.late);
    });
    ASSERT_EQ(run(at_point(0.001, 12)).end, playback::PlaybackEnd::finished);
    input.fake_injector().on_injected({});
    const auto clicks_at = of_kind(Injected::click);
    ASSERT_EQ(clicks_at.size(), 12u);
    EXPECT_NEAR(clicks_at[3].time - start, row.fourth, 1e-9) << row.late;
    EXPECT_NEAR(clicks_at[11].time - start, row.twelfth, 1e-9) << row.late;
  }
}

}  // namespace
