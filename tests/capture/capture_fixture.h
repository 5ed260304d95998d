#pragma once
// Fakes for every seam, a fresh working directory, and a gate that holds a
// recording worker in its sleep so a test decides when its tick ends.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "capture/picking.h"
#include "capture/recording.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "platform/thread_ui.h"
#include "steps/activity.h"
#include "steps/script_file.h"
#include "steps/step_list.h"
#include "support/poll.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"

namespace capture_test {

using test::eventually;

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline int occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

class CaptureTest : public testing::Test {
protected:
  void SetUp() override {
    steps::replace_list(std::make_shared<steps::StepList>());
    steps::is_recording = false;
    steps::is_playing = false;
    clock.on_sleep([this](double) {
      std::unique_lock lock(gate_mutex);
      ++sleeps_seen;
      gate_changed.notify_all();
      if (!gate_held) {
        // A released worker still ticks; a short real pause keeps it from
        // spinning the fake clock.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
      }
      gate_changed.wait(lock, [this] { return !gate_held; });
    });
  }

  void TearDown() override {
    if (steps::is_recording) capture::stop_recording(false);
    steps::is_playing = false;
    release_gate();
    // A pick still waiting for input gets a press and a release to end it.
    eventually([&] {
      if (capture::pick_workers_running() == 0) return true;
      input.press(0, 0);
      input.release(0, 0);
      return false;
    });
    EXPECT_TRUE(eventually([] {
      return capture::recording_workers_running() == 0 && capture::pick_workers_running() == 0;
    }));
    ui.drain();
    clock.on_sleep({});
  }

  // Waits until the recording workers have slept `count` times in all: a
  // worker sleeps only once both of its listeners are live.
  void wait_for_sleeps(int count) {
    std::unique_lock lock(gate_mutex);
    ASSERT_TRUE(
        gate_changed.wait_for(lock, std::chrono::seconds(5), [&] { return sleeps_seen >= count; }));
  }

  void release_gate() {
    std::lock_guard lock(gate_mutex);
    gate_held = false;
    gate_changed.notify_all();
  }

  // The Record button, pressed on the UI thread; returns once the new
  // worker is held in its first tick.
  void press_record_button() {
    int before;
    {
      std::lock_guard lock(gate_mutex);
      before = sleeps_seen;
    }
    ui.call([] { capture::record_button_clicked(); });
    wait_for_sleeps(before + 1);
  }

  std::vector<steps::ClickStep> current_steps() {
    std::vector<steps::ClickStep> out;
    steps::with_list([&](steps::StepList& list) {
      for (const auto& step : list) out.push_back(*step);
    });
    return out;
  }

  platform::ThreadUi ui;
  platform::fake::FakeWindow window{ui};
  platform::fake::FakeClock clock;
  platform::fake::FakeInputBackend input{&clock};
  std::unique_ptr<platform::Random> random = platform::make_seeded_random(7);
  test::ScopedServices services{{&ui, &window, &input, &clock, random.get()}};
  test::WorkFolder work{"capture-test"};

  std::mutex gate_mutex;
  std::condition_variable gate_changed;
  bool gate_held = true;
  int sleeps_seen = 0;
  const std::filesystem::path& work_dir = work.path();
};

}  // namespace capture_test
