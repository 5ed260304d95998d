// How long a recorded press takes to show as a row, with 1,000 steps in the
// list: from handing the press to the listener until the rebuilt list view
// holds its row. The window is the fake one over a plain UI thread, so the
// figure is the logic's own cost (step, lock, rebuild of 1,001 rows).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/recording.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "platform/thread_ui.h"
#include "steps/step_list.h"

namespace {

constexpr int list_size = 1000;
constexpr int samples = 500;

steps::StepPtr filler_step(int i) {
  auto step = std::make_shared<steps::ClickStep>();
  step->set("x", i);
  step->set("y", i * 2);
  step->set("button", "Button.left");
  step->set("action_type", "Left Click");
  step->set("delay_before_this_click", 0.25);
  return step;
}

}  // namespace

int main() {
  // The stop writes the working script into the current directory.
  std::string dir = (std::filesystem::temp_directory_path() / "press-to-row-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  const auto old_dir = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  platform::ThreadUi ui;
  platform::fake::FakeWindow window{ui};
  platform::Clock& clock = platform::real_clock();
  platform::fake::FakeInputBackend input{&clock};
  auto random = platform::make_seeded_random(1);
  platform::services() = {&ui, &window, &input, &clock, random.get()};

  capture::start_recording();
  if (!input.wait_for_mouse_listeners(1) || !input.wait_for_key_listeners(1)) {
    std::fprintf(stderr, "the recording's listeners did not start\n");
    return 1;
  }
  for (int i = 0; i < list_size; ++i) steps::append_step(filler_step(i));
  ui.call(steps::refresh_step_list);

  std::vector<double> millis;
  millis.reserve(samples);
  for (int i = 0; i < samples; ++i) {
    const auto before = std::chrono::steady_clock::now();
    // Returns once on_click has returned, and on_click returns once the
    // UI thread has rebuilt the view.
    input.press(3000 + i, 7);
    const auto after = std::chrono::steady_clock::now();
    millis.push_back(std::chrono::duration<double, std::milli>(after - before).count());

    const auto shown = window.state();
    const std::string last_row = shown.rows.empty() ? "" : shown.rows.back();
    if (shown.rows.size() != list_size + 1 ||
        last_row.find("at (" + std::to_string(3000 + i) + ", 7)") == std::string::npos) {
      std::fprintf(stderr, "press %d did not show as the last row\n", i);
      return 1;
    }
    steps::remove_last_step();  // keep the list at 1,000 steps
    input.release(3000 + i, 7);
  }

  capture::stop_recording(false);
  while (capture::recording_workers_running() > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(dir);

  std::sort(millis.begin(), millis.end());
  const auto at = [&](double share) {
    return millis[std::min(millis.size() - 1, static_cast<std::size_t>(share * millis.size()))];
  };
  std::printf("press to row, %d steps in the list, %d presses (fake window over a UI thread)\n",
              list_size, samples);
  std::printf("median %.3f ms   p99 %.3f ms   max %.3f ms   (target: median < 5 ms)\n", at(0.5),
              at(0.99), millis.back());
  std::printf("BENCH|press to row, median, 1,000 steps listed|%.3f|ms|<|5\n", at(0.5));
  return 0;
}
