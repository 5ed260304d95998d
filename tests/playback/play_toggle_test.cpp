/*
 * Checks what a press of Play does: it refuses with a warning, starts a playback for the typed
 * repeat count, or stops the one under way. The tests set the list first, then press, wait until
 * the worker is idle, and only then compare the window's recorded state with the injected clicks.
 * Competing presses come from two threads or from the fake clock's sleep hook, which runs on the
 * worker's thread while a playback is active.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "playback_fixture.h"
#include "support/poll.h"

namespace {

using playback_test::PlaybackFixture;

const std::pair<std::string, std::string> INVALID_NUMBER = {"Invalid number",
                                                            "Repeat count must be a number."};
const std::pair<std::string, std::string> NOTHING_TO_PLAY = {"Nothing to play",
                                                             "Record some clicks first!"};

std::size_t count_of(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

// A repeat count as typed, and what it leads to. The last run's status is not looked at when the
// count is refused.
struct CountCase {
  const char* text;
  int runs;            // 0: refused with the warning
  bool until_stopped;  // the test stops it after three runs
  const char* last_run_status;
};

class CountTexts : public PlaybackFixture, public testing::WithParamInterface<CountCase> {};

TEST_P(CountTexts, PlayTheRunsTheCountAsks) {
  const auto& c = GetParam();
  use_steps({point_step(5, 6)});
  // Each run has one click, so three clicks are three runs. Without this stop the endless and the
  // enormous counts would keep the worker going until play() gives up waiting.
  if (c.until_stopped) stop_after_clicks(3);
  play(c.text);

  const auto state = window.state();
  EXPECT_EQ(click_count(), static_cast<std::size_t>(c.runs));
  EXPECT_EQ(state.play_text, "Play");
  EXPECT_FALSE(steps::is_playing);
  // A refused text must leave no trace of a start: not even the countdown status is written.
  if (c.runs == 0) {
    EXPECT_EQ(state.warnings, (std::vector{INVALID_NUMBER}));
    EXPECT_TRUE(state.status_history.empty());
    return;
  }
  EXPECT_TRUE(state.warnings.empty());
  // Guards the access to the last but one entry below.
  ASSERT_GE(state.status_history.size(), 3u);
  EXPECT_EQ(state.status_history.end()[-2], c.last_run_status);
  EXPECT_EQ(state.status_history.back(), "Playback finished!");
  // One entry for the countdown, one per run and one for the end: "1_0" plays 10 runs and leaves
  // 12 entries.
  EXPECT_EQ(state.status_history.size(), static_cast<std::size_t>(c.runs) + 2);
}

// Surrounding blanks, a sign, leading zeros, single underscores between digits and non-ASCII
// digits are accepted; fractions, exponents, commas and blank texts are not. Zero is endless, and
// a negative count still plays one run. Counts beyond 64 bits are neither refused nor cut, and the
// status shows all their digits.
INSTANTIATE_TEST_SUITE_P(
    Table, CountTexts,
    testing::Values(
        CountCase{"  3 ", 3, false, "Playing run 3 of 3"},
        CountCase{"+2", 2, false, "Playing run 2 of 2"},
        CountCase{"1_0", 10, false, "Playing run 10 of 10"},
        CountCase{"007", 7, false, "Playing run 7 of 7"},
        CountCase{"\xEF\xBC\x93", 3, false, "Playing run 3 of 3"},  // full-width 3
        CountCase{"0", 3, true, "Playing run 3 (infinite - press Stop to end)"},
        CountCase{"-0", 3, true, "Playing run 3 (infinite - press Stop to end)"},
        CountCase{"-4", 1, false, "Playing run 1 of -4"},
        CountCase{"99999999999999999999", 3, true, "Playing run 3 of 99999999999999999999"},
        CountCase{"-99999999999999999999", 1, false, "Playing run 1 of -99999999999999999999"},
        CountCase{"2.0", 0, false, ""}, CountCase{"", 0, false, ""}, CountCase{"   ", 0, false, ""},
        CountCase{"1,000", 0, false, ""}, CountCase{"1e3", 0, false, ""},
        CountCase{"- 2", 0, false, ""}, CountCase{"1__0", 0, false, ""}));

// The list is looked at before the count: "abc" brings the warning about the empty list, not the
// one about the number.
TEST_F(PlaybackFixture, AnEmptyListIsRefusedWhateverTheCount) {
  for (const char* text : {"1", "abc"}) {
    play(text);
  }
  const auto state = window.state();
  EXPECT_EQ(state.warnings, (std::vector{NOTHING_TO_PLAY, NOTHING_TO_PLAY}));
  EXPECT_TRUE(state.status_history.empty());
  EXPECT_EQ(state.play_text, "Play");
  EXPECT_FALSE(steps::is_playing);
}

TEST_F(PlaybackFixture, TwoPressesAtOnceStartOnePlayback) {
  use_steps({point_step(5, 6)});
  constexpr int rounds = 100;
  std::atomic<int> round{0};
  std::atomic<int> presses_done{0};
  // The playback outlives both presses of its round: otherwise the fake clock
  // lets it end before a slow second press, which then rightly starts anew.
  clock.on_sleep(
      [&](double) { test::eventually([&] { return presses_done >= 2 * (round + 1); }); });
  // The sleep hook reads the round on the worker's thread, so it goes up only after the worker is
  // idle. The presses are counted across rounds: round 0 waits for 2 of them, round 1 for 4.
  for (; round < rounds; ++round) {
    // Releases both threads together, to make their presses overlap.
    std::latch go(2);
    auto press = [&] {
      go.arrive_and_wait();
      playback::play_button_clicked();
      ++presses_done;
    };
    std::thread button(press), hotkey(press);
    button.join();
    hotkey.join();
    ASSERT_TRUE(playback::wait_until_idle(10.0));
  }
  // Each round starts one playback; the other press is refused or stops it.
  const auto state = window.state();
  EXPECT_EQ(count_of(state.status_history, "Starting in 3 seconds..."),
            static_cast<std::size_t>(rounds));
  // Only an upper bound, because a second press that stops the countdown leaves its round without
  // a click.
  EXPECT_LE(click_count(), static_cast<std::size_t>(rounds));
  EXPECT_TRUE(state.warnings.empty());
  EXPECT_FALSE(steps::is_playing);
}

TEST_F(PlaybackFixture, APressBeforeTheStoppedWorkerEndsStartsNothing) {
  // With an endless delay nothing but a stop can end this playback, and no click can come before
  // it.
  const auto step = point_step(5, 6, std::numeric_limits<double>::infinity());
  use_steps({step});
  bool pressed = false;
  clock.on_sleep([&](double) {
    if (pressed || clock.sleeps().size() < 3) return;  // the countdown and two ticks
    // Set before the presses, so that a later sleep does not press again.
    pressed = true;
    // A stop request finds the list emptied meanwhile: still only a stop.
    steps::replace_list(std::make_shared<steps::StepList>());
    playback::play_button_clicked();
    // The worker has not reached its next check yet; this press must not
    // start a second one.
    steps::replace_list(std::make_shared<steps::StepList>(steps::StepList{step}));
    playback::play_button_clicked();
  });
  play("1");
  // The hook refers to locals of this test, and the next playback is to run without it.
  clock.on_sleep({});

  auto state = window.state();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(count_of(state.status_history, "Starting in 3 seconds..."), 1u);
  EXPECT_TRUE(state.warnings.empty());
  EXPECT_EQ(click_count(), 0u);
  EXPECT_EQ(state.play_text, "Play");
  EXPECT_FALSE(steps::is_playing);

  // Once the worker has ended, a press starts a new playback.
  use_steps({point_step(7, 8)});
  play("1");
  state = window.state();
  EXPECT_EQ(count_of(state.status_history, "Starting in 3 seconds..."), 2u);
  // The x values cover both playbacks, so a lone 7 also shows that the first one never clicked.
  EXPECT_EQ(clicked_xs(), (std::vector<int>{7}));
}

}  // namespace
