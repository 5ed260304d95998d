// Timing fidelity of playback with real sleeps: how far from its deadline an
// exact wait ends, how soon a stop request ends one, and how much longer than
// nominal a whole 30-step playback takes. The window and the
// injector are fakes; the clock is the real one.
//
//   build-*/bench/timing_bench
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake/fake_input.h"
#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "platform/thread_ui.h"
#include "playback/playback.h"
#include "steps/activity.h"
#include "steps/step_list.h"

namespace {

// The real clock, counting the sleeps that go through it.
class CountingClock final : public platform::Clock {
public:
  double now() override { return platform::real_clock().now(); }
  void sleep_until(double deadline) override {
    ++sleeps;
    platform::real_clock().sleep_until(deadline);
  }
  std::atomic<int> sleeps{0};
};

struct ActionTime {
  const char* action;
  double seconds;  // the performer's own time, its pauses included
};
constexpr std::array<ActionTime, 7> ACTIONS = {{
    {"Left Click", 0.1},
    {"Right Click", 0.1},
    {"Double Click", 0.3},
    {"Shift Click", 0.3},
    {"Ctrl Click", 0.3},
    {"Alt Click", 0.3},
    {"Shift Double Click", 0.5},
}};

// What one plain 0.1 s sleep overruns on this machine right now: the ratios
// below cannot be better than the scheduler allows.
void print_sleep_overruns() {
  auto& clock = platform::real_clock();
  std::vector<double> overruns;
  for (int i = 0; i < 30; ++i) {
    const double deadline = clock.now() + 0.1;
    clock.sleep_until(deadline);
    overruns.push_back((clock.now() - deadline) * 1000.0);
  }
  std::sort(overruns.begin(), overruns.end());
  std::printf("single 0.1 s sleep overrun: median %.3f ms, 90th percentile %.3f ms, max %.3f ms\n",
              overruns[overruns.size() / 2], overruns[overruns.size() * 9 / 10], overruns.back());
}

}  // namespace

int main() {
  platform::ThreadUi ui;
  platform::fake::FakeWindow window(ui);
  CountingClock clock;
  platform::fake::FakeInputBackend input(&clock);
  auto random = platform::make_seeded_random(1);
  auto& services = platform::services();
  services.ui = &ui;
  services.window = &window;
  services.input = &input;
  services.clock = &clock;
  services.random = random.get();

  print_sleep_overruns();

  // Exact waits: each ends at its deadline, and a stop ends one at once.
  steps::is_playing = true;
  for (double seconds : {0.05, 0.8, 1.0}) {
    std::vector<double> errors;
    for (int i = 0; i < 5; ++i) {
      const double start = clock.now();
      playback::exact_wait(seconds);
      errors.push_back(std::abs(clock.now() - start - seconds) * 1000.0);
    }
    std::sort(errors.begin(), errors.end());
    std::printf("exact wait of %.2f s: error median %.3f ms, max %.3f ms\n", seconds,
                errors[errors.size() / 2], errors.back());
    std::printf("BENCH|exact wait of %.2f s, error median|%.3f|ms|<=|1\n", seconds,
                errors[errors.size() / 2]);
  }
  std::vector<double> stop_delays;
  for (int i = 0; i < 20; ++i) {
    steps::is_playing = true;
    std::atomic<double> asked{0.0};
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      asked = clock.now();
      playback::request_stop();
    });
    playback::exact_wait(10.0);
    stop_delays.push_back((clock.now() - asked.load()) * 1000.0);
    stopper.join();
  }
  std::sort(stop_delays.begin(), stop_delays.end());
  std::printf("stop request to the end of a 10 s wait: median %.3f ms, max %.3f ms\n",
              stop_delays[stop_delays.size() / 2], stop_delays.back());
  std::printf("BENCH|stop request ends a wait, median|%.3f|ms|<=|5\n",
              stop_delays[stop_delays.size() / 2]);
  steps::is_playing = false;

  // 30 steps of 0.2 s delay, cycling through the actions.
  constexpr int step_count = 30;
  constexpr double delay = 0.2;
  auto list = std::make_shared<steps::StepList>();
  double nominal = 3.0;  // the countdown
  for (int i = 0; i < step_count; ++i) {
    const auto& action = ACTIONS[static_cast<std::size_t>(i) % ACTIONS.size()];
    auto step = std::make_shared<steps::ClickStep>();
    step->set("x", 100 + i);
    step->set("y", 200);
    step->set("action_type", action.action);
    step->set("delay_before_this_click", delay);
    list->push_back(step);
    nominal += delay + action.seconds;
  }
  steps::replace_list(list);
  const std::string one_run = "1";
  window.update([&](auto& state) {
    state.repeat_text = one_run;
    state.rows.assign(step_count, "row");
  });

  const double play_start = clock.now();
  playback::play_button_clicked();
  if (!playback::wait_until_idle(120.0)) {
    std::printf("playback did not end\n");
    return 1;
  }
  const double play_real = clock.now() - play_start;
  std::printf(
      "playback: %d steps, %zu injected operations, nominal %.3f s, real %.4f s, ratio %.5f\n",
      step_count, input.fake_injector().log().size(), nominal, play_real, play_real / nominal);
  std::printf("BENCH|playback timing ratio, 30 steps|%.5f|ratio|<=|1.005\n", play_real / nominal);
  std::printf("status: %s\n", window.state().status.c_str());
  services = {};
  return 0;
}
