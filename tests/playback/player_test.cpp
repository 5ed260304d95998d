// The Player's end as a value: finished, stopped or failed, told once by its
// finished signal and kept as the last outcome, the same whatever language
// the window speaks.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "playback_fixture.h"
#include "support/scoped_translator.h"

namespace {

using playback_test::PlaybackFixture;

const test::ScopedTranslator::Table german_texts = {
    {{"Playback", "Stopped"}, "Gestoppt"},
    {{"Playback", "error"}, "Fehler"},
    {{"Playback", "Playback finished!"}, "Wiedergabe beendet!"},
    {{"Playback", "Playback stopped due to an error: %1"},
     "Wiedergabe wegen eines Fehlers gestoppt: %1"},
    {{"Playback", "Playing run %1 of %2"}, "Durchlauf %1 von %2"},
};

struct OutcomeCase {
  const char* name;
  bool german;
  const char* count;
  std::function<void(PlaybackFixture&)> arrange;  // may stop the run
  playback::PlaybackEnd end;
  std::size_t clicks;
};

class PlayerOutcome : public PlaybackFixture, public testing::WithParamInterface<OutcomeCase> {
public:
  // The fixture's helpers, for the table's arrangements.
  using PlaybackFixture::point_step;
  using PlaybackFixture::stop_after_clicks;
  using PlaybackFixture::use_steps;
};

TEST_P(PlayerOutcome, IsToldOnceAsAValue) {
  const auto& c = GetParam();
  std::optional<test::ScopedTranslator> translation;
  if (c.german) translation.emplace(german_texts);
  std::mutex mutex;
  std::vector<playback::PlaybackOutcome> told;
  const auto connection = QObject::connect(&playback::Player::instance(),
                                           &playback::Player::finished,
                                           [&](const playback::PlaybackOutcome& outcome) {
                                             std::lock_guard lock(mutex);
                                             told.push_back(outcome);
                                           });
  c.arrange(*this);
  play(c.count);
  QObject::disconnect(connection);

  std::lock_guard lock(mutex);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].end, c.end);
  EXPECT_EQ(playback::last_outcome().end, c.end);
  EXPECT_EQ(told[0].reason.empty(), c.end != playback::PlaybackEnd::failed);
  EXPECT_EQ(click_count(), c.clicks);
  EXPECT_FALSE(playback::playback_active());
  EXPECT_FALSE(steps::is_playing);
}

void two_steps(PlaybackFixture& f) {
  static_cast<PlayerOutcome&>(f).use_steps(
      {PlayerOutcome::point_step(1, 0), PlayerOutcome::point_step(2, 0)});
}
void stopped_after_three(PlaybackFixture& f) {
  two_steps(f);
  static_cast<PlayerOutcome&>(f).stop_after_clicks(3);
}
void second_step_broken(PlaybackFixture& f) {
  static_cast<PlayerOutcome&>(f).use_steps(
      {PlayerOutcome::point_step(1, 0), PlayerOutcome::point_step(2, 0, "soon")});
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerOutcome,
    testing::Values(
        OutcomeCase{"Finished", false, "2", two_steps, playback::PlaybackEnd::finished, 4},
        OutcomeCase{"FinishedInGerman", true, "2", two_steps, playback::PlaybackEnd::finished, 4},
        OutcomeCase{"Stopped", false, "0", stopped_after_three, playback::PlaybackEnd::stopped, 3},
        OutcomeCase{"StoppedInGerman", true, "0", stopped_after_three,
                    playback::PlaybackEnd::stopped, 3},
        OutcomeCase{"Failed", false, "1", second_step_broken, playback::PlaybackEnd::failed, 1},
        OutcomeCase{"FailedInGerman", true, "1", second_step_broken, playback::PlaybackEnd::failed,
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

// The switches are read once, at Play: a switch turned on during the run
// changes nothing until the next Play.
TEST_F(PlaybackFixture, TheSwitchesAreReadAtPlayNotDuringTheRun) {
  use_steps({point_step(1, 0), point_step(2, 0), point_step(3, 0)});
  clock.on_sleep([this](double) {
    if (click_count() == 1) window.update([](auto& state) { state.random_delay = true; });
  });
  play("1");
  ASSERT_EQ(click_count(), 3u);
  const auto calls = random.calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "uniform01"), 0);
}

}  // namespace
