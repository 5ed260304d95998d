#pragma once
// Fakes for every seam, installed for one test: a UI thread, a window, input,
// a clock that moves only when slept on, and a seeded random source that logs
// its draws and can be told what uniform01 answers next.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "platform/thread_ui.h"
#include "playback/click_performer.h"
#include "playback/playback.h"
#include "steps/activity.h"
#include "steps/step_list.h"
#include "support/scoped_services.h"

namespace playback_test {

// The status texts that end a playback.
inline const std::string FINISHED = "Playback finished!";
inline const std::string ERROR_PREFIX = "Playback stopped due to an error: ";

class RecordingRandom final : public platform::Random {
public:
  explicit RecordingRandom(std::uint64_t seed) : inner_(platform::make_seeded_random(seed)) {}

  double uniform01() override {
    std::lock_guard lock(mutex_);
    calls_.push_back("uniform01");
    if (!next01_.empty()) {
      const double v = next01_.front();
      next01_.pop_front();
      return v;
    }
    return inner_->uniform01();
  }
  double uniform(double low, double high) override {
    std::lock_guard lock(mutex_);
    calls_.push_back("uniform " + std::to_string(static_cast<int>(low)) + " " +
                     std::to_string(static_cast<int>(high)));
    const double v = inner_->uniform(low, high);
    uniform_results_.push_back(v);
    return v;
  }
  std::int64_t randint(std::int64_t low, std::int64_t high) override {
    std::lock_guard lock(mutex_);
    calls_.push_back("randint " + std::to_string(low) + " " + std::to_string(high));
    return inner_->randint(low, high);
  }
  int sign() override {
    std::lock_guard lock(mutex_);
    calls_.push_back("sign");
    return inner_->sign();
  }

  // The answers of the next uniform01 draws, before the seeded source resumes.
  void script_uniform01(std::vector<double> values) {
    std::lock_guard lock(mutex_);
    next01_.insert(next01_.end(), values.begin(), values.end());
  }
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<double> uniform_results() {
    std::lock_guard lock(mutex_);
    return uniform_results_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

private:
  std::mutex mutex_;
  std::unique_ptr<platform::Random> inner_;
  std::deque<double> next01_;
  std::vector<std::string> calls_;
  std::vector<double> uniform_results_;
};

class PlaybackFixture : public testing::Test {
protected:
  void SetUp() override {
    steps::replace_list(std::make_shared<steps::StepList>());
    steps::is_playing = false;
    steps::is_recording = false;
    playback::set_pause(playback::DEFAULT_PAUSE);
    playback::set_speed(playback::DEFAULT_SPEED);
  }

  void TearDown() override {
    playback::request_stop();
    if (!playback::wait_until_idle(10.0)) {
      // The worker still uses the fakes that are about to go away.
      std::fprintf(stderr, "playback worker did not end\n");
      std::_Exit(1);
    }
    ui.drain();
  }

  static steps::StepPtr point_step(int x, int y, steps::Value delay = 0,
                                   std::string action = "Left Click") {
    auto step = std::make_shared<steps::ClickStep>();
    step->set("x", x);
    step->set("y", y);
    step->set("button", "Button.left");
    step->set("action_type", std::move(action));
    step->set("delay_before_this_click", std::move(delay));
    return step;
  }

  // Makes `list` the current list and shows one row per step.
  void use_steps(std::vector<steps::StepPtr> list) {
    const auto rows = list.size();
    steps::replace_list(std::make_shared<steps::StepList>(std::move(list)));
    window.update([rows](auto& state) { state.rows.assign(rows, "row"); });
  }

  // Presses Play with the count text and waits until the playback is over.
  void play(const std::string& count = "1") {
    window.update([count](auto& state) { state.repeat_text = count; });
    playback::play_button_clicked();
    ASSERT_TRUE(playback::wait_until_idle(10.0));
    ui.drain();  // warnings raised off the UI thread are queued
  }

  std::vector<int> clicked_xs() {
    std::vector<int> xs;
    for (const auto& op : input.fake_injector().log())
      if (op.kind == platform::fake::Injected::click) xs.push_back(op.x);
    return xs;
  }

  std::size_t click_count() { return clicked_xs().size(); }

  // Clears is_playing once `clicks` clicks have been injected (checked after
  // each sleep, on the worker's thread).
  void stop_after_clicks(std::size_t clicks) {
    clock.on_sleep([this, clicks](double) {
      if (click_count() >= clicks) steps::is_playing = false;
    });
  }

  platform::ThreadUi ui;
  platform::fake::FakeClock clock;
  platform::fake::FakeWindow window{ui};
  platform::fake::FakeInputBackend input{&clock};
  RecordingRandom random{20261214};
  test::ScopedServices services{{&ui, &window, &input, &clock, &random}};
};

}  // namespace playback_test
