// The playback speed on each kind of wait: a step's delay, the Random Delay
// extra, a hold and a drag's glide are divided by it; the countdown, the
// pause after each operation and a random break are not.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "playback/click_performer.h"
#include "playback_fixture.h"

namespace {

using platform::fake::Injected;
using playback_test::PlaybackFixture;

constexpr double PRESSED_AT = 1000.0;  // the fake clock's reading at the press
constexpr double COUNTDOWN_LENGTH = 3.0;

steps::Object speed_end_point(int x, int y) {
  steps::Object p;
  p.set("x", x);
  p.set("y", y);
  return p;
}

// What a case plays and which span of the injected log it measures.
struct SpeedCase {
  const char* name;
  std::function<std::vector<steps::StepPtr>()> steps;
  bool random_delay = false;
  bool random_breaks = false;
  std::vector<double> scripted01;  // the next uniform01 draws
  // The measured span: from the press (-1) or from entry `from` of the log,
  // to entry `to`.
  int from;
  int to;
  // The span expected at `speed`; `break_length` is the random break drawn.
  std::function<double(double speed, double break_length)> expected;
};

steps::StepPtr speed_step(int x, double delay, const char* action = "Left Click") {
  auto step = std::make_shared<steps::ClickStep>();
  step->set("x", x);
  step->set("y", 25);
  step->set("button", "Button.left");
  step->set("action_type", action);
  step->set("delay_before_this_click", delay);
  return step;
}

const SpeedCase SPEED_CASES[] = {
    // The countdown is not divided; the delay after it is.
    {"delay",
     [] { return std::vector{speed_step(40, 2.0)}; },
     false,
     false,
     {},
     -1,
     0,
     [](double s, double) { return COUNTDOWN_LENGTH + 2.0 / s; }},
    {"countdown_alone",
     [] { return std::vector{speed_step(40, 0.0)}; },
     false,
     false,
     {},
     -1,
     0,
     [](double, double) { return COUNTDOWN_LENGTH; }},
    // The extra of 0.5 s joins the delay before the division.
    {"random_delay_extra",
     [] { return std::vector{speed_step(40, 1.0)}; },
     true,
     false,
     {0.5},
     -1,
     0,
     [](double s, double) { return COUNTDOWN_LENGTH + 1.5 / s; }},
    // The pause after the first click stands whole before the second's delay.
    {"pause_after_a_click",
     [] {
       return std::vector{speed_step(40, 0.0), speed_step(50, 0.4)};
     },
     false,
     false,
     {},
     0,
     1,
     [](double s, double) { return playback::DEFAULT_PAUSE + 0.4 / s; }},
    // A break is drawn before the step (a draw of 0 is below its chance) and
    // is waited whole; the delay after it is divided.
    {"random_break",
     [] { return std::vector{speed_step(40, 1.0)}; },
     false,
     true,
     {0.0},
     -1,
     0,
     [](double s, double length) { return COUNTDOWN_LENGTH + length + 1.0 / s; }},
    // From the press of the button to its release.
    {"hold",
     [] {
       auto step = speed_step(40, 0.0);
       step->set("hold", 1.5);
       return std::vector{step};
     },
     false,
     false,
     {},
     1,
     2,
     [](double s, double) { return 1.5 / s; }},
    // The glide's ten moves, from the first to the last: nine tenths of a
    // pause, divided. The wait before the first move, a hold of none, is one
    // whole pause.
    {"drag_glide",
     [] {
       auto step = speed_step(40, 0.0, "Drag");
       step->set("to", speed_end_point(140, 75));
       return std::vector{step};
     },
     false,
     false,
     {},
     2,
     11,
     [](double s, double) { return 0.9 * playback::DEFAULT_PAUSE / s; }},
    {"drag_wait_before_the_glide",
     [] {
       auto step = speed_step(40, 0.0, "Drag");
       step->set("to", speed_end_point(140, 75));
       return std::vector{step};
     },
     false,
     false,
     {},
     1,
     2,
     [](double, double) { return playback::DEFAULT_PAUSE; }},
    {"drag_hold",
     [] {
       auto step = speed_step(40, 0.0, "Drag");
       step->set("hold", 2.0);
       step->set("to", speed_end_point(140, 75));
       return std::vector{step};
     },
     false,
     false,
     {},
     1,
     2,
     [](double s, double) { return 2.0 / s; }},
};

struct SpeedRow {
  const SpeedCase* c;
  double speed;
};

std::vector<SpeedRow> speed_rows() {
  std::vector<SpeedRow> rows;
  for (const SpeedCase& c : SPEED_CASES)
    for (double speed : {0.5, 1.0, 2.0, 10.0}) rows.push_back({&c, speed});
  return rows;
}

class SpeedWaits : public PlaybackFixture, public testing::WithParamInterface<SpeedRow> {};

TEST_P(SpeedWaits, DividesOnlyTheStepsOwnWaits) {
  const SpeedCase& c = *GetParam().c;
  const double speed = GetParam().speed;
  use_steps(c.steps());
  window.update([&c](auto& state) {
    state.random_delay = c.random_delay;
    state.random_breaks = c.random_breaks;
  });
  random.script_uniform01(c.scripted01);
  playback::set_speed(speed);
  play();

  const auto log = input.fake_injector().log();
  ASSERT_GT(static_cast<int>(log.size()), c.to);
  const double from = c.from < 0 ? PRESSED_AT : log[c.from].time;
  const auto breaks = random.uniform_results();
  const double break_length = c.random_breaks ? breaks.at(0) : 0.0;
  EXPECT_NEAR(log[c.to].time - from, c.expected(speed, break_length), 1e-9);
  EXPECT_EQ(window.state().status, playback_test::FINISHED);
}

INSTANTIATE_TEST_SUITE_P(EachWait, SpeedWaits, testing::ValuesIn(speed_rows()),
                         [](const testing::TestParamInfo<SpeedRow>& info) {
                           std::string speed = std::to_string(
                               static_cast<int>(info.param.speed * 10));
                           return std::string(info.param.c->name) + "_at_tenths_" + speed;
                         });

// The run status says a speed other than 1, and keeps its own words at 1.
TEST_F(PlaybackFixture, RunStatusNamesASpeedOtherThanOne) {
  struct StatusRow {
    double speed;
    const char* count;
    const char* status;
  };
  const StatusRow rows[] = {
      {1.0, "3", "Playing run 1 of 3"},
      {2.0, "3", "Playing run 1 of 3 at 2\xC3\x97"},
      {0.5, "0", "Playing run 1 (infinite - press Stop to end) at 0.5\xC3\x97"},
      {1.25, "2", "Playing run 1 of 2 at 1.25\xC3\x97"},
  };
  std::size_t clicks = 0;
  for (const StatusRow& row : rows) {
    use_steps({point_step(40, 25, 0.0)});
    playback::set_speed(row.speed);
    window.update([](auto& state) { state.status_history.clear(); });
    stop_after_clicks(++clicks);
    play(row.count);
    const auto seen = window.state().status_history;
    EXPECT_NE(std::find(seen.begin(), seen.end(), row.status), seen.end())
        << row.speed << ": " << testing::PrintToString(seen);
  }
}

// The Speed field is read at the press, as the repeat count is: a speed out
// of range is refused before anything plays, and the last one stays.
TEST_F(PlaybackFixture, PlayRefusesASpeedOutOfRange) {
  use_steps({point_step(40, 25, 0.0)});
  window.update([](auto& state) { state.speed_text = "11"; });
  play();
  const auto state = window.state();
  ASSERT_EQ(state.warnings.size(), 1u);
  EXPECT_EQ(state.warnings[0].first, "Invalid speed");
  EXPECT_EQ(state.warnings[0].second, "Speed must be a number from 0.1 to 10.");
  EXPECT_EQ(click_count(), 0u);
  EXPECT_EQ(playback::speed_factor(), playback::DEFAULT_SPEED);

  window.update([](auto& state) { state.speed_text = " 4 "; });
  play();
  EXPECT_EQ(click_count(), 1u);
  EXPECT_EQ(playback::speed_factor(), 4.0);
  const auto seen = window.state().status_history;
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Playing run 1 of 1 at 4\xC3\x97"), seen.end())
      << testing::PrintToString(seen);
}

TEST(SpeedText, ReadsOnlyFromATenthToTen) {
  struct Row {
    const char* text;
    bool read;
  };
  for (const Row& row : std::initializer_list<Row>{{"0.1", true},
                                                   {"10", true},
                                                   {"1", true},
                                                   {"2.5", true},
                                                   {"0.09", false},
                                                   {"10.01", false},
                                                   {"0", false},
                                                   {"-2", false},
                                                   {"", false},
                                                   {"fast", false},
                                                   {"nan", false},
                                                   {"inf", false}})
    EXPECT_EQ(playback::parse_speed(row.text).has_value(), row.read) << row.text;
}

}  // namespace
