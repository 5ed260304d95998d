// How long a recorded press takes to show as a row, with 100,000 steps in
// the list: from handing the press to the listener until the window's model
// has inserted its row on the UI thread (a Qt event loop, as in the window)
// and the row reads as the press. The window's other operations are the
// fake one's over the same UI thread.

#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/step_list_model.h"
#include "capture/recording.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_window.h"
#include "platform/qt/qt_ui.h"
#include "platform/services.h"
#include "steps/step_list.h"

namespace {

constexpr int list_size = 100000;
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

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
  // The stop writes the working script into the current directory.
  std::string dir = (std::filesystem::temp_directory_path() / "press-to-row-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  const auto old_dir = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  QApplication application(argc, argv);
  platform::QtUi ui;
  ui.set_ready();
  platform::fake::FakeWindow window{ui};
  platform::Clock& clock = platform::real_clock();
  platform::fake::FakeInputBackend input{&clock};
  auto random = platform::make_seeded_random(1);
  platform::services() = {&ui, &window, &input, &clock, random.get()};

  app::StepListModel model;
  std::mutex mutex;
  std::condition_variable shown;
  std::optional<Clock::time_point> row_at;
  std::string row_text;
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                   [&](const QModelIndex&, int first, int) {
                     const auto now = Clock::now();
                     const std::string text = model.index(first).data().toString().toStdString();
                     std::lock_guard lock(mutex);
                     row_at = now;
                     row_text = text;
                     shown.notify_all();
                   });

  std::vector<double> millis;
  int failed = 0;
  std::thread driver([&] {
    capture::start_recording();
    if (!input.wait_for_mouse_listeners(1) || !input.wait_for_key_listeners(1)) {
      std::fprintf(stderr, "the recording's listeners did not start\n");
      failed = 1;
      QMetaObject::invokeMethod(&application, [] { QApplication::exit(); });
      return;
    }
    for (int i = 0; i < list_size; ++i) steps::append_step(filler_step(i));
    // Until the model has counted the filler.
    while (ui.read([&] { return model.rowCount(); }) < list_size)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    millis.reserve(samples);
    for (int i = 0; i < samples && !failed; ++i) {
      {
        std::lock_guard lock(mutex);
        row_at.reset();
      }
      const auto before = Clock::now();
      input.press(3000 + i, 7);
      std::unique_lock lock(mutex);
      if (!shown.wait_for(lock, std::chrono::seconds(5), [&] { return row_at.has_value(); }) ||
          row_text.find("at (" + std::to_string(3000 + i) + ", 7)") == std::string::npos) {
        std::fprintf(stderr, "press %d did not show as the last row: %s\n", i, row_text.c_str());
        failed = 1;
        break;
      }
      millis.push_back(std::chrono::duration<double, std::milli>(*row_at - before).count());
      lock.unlock();
      steps::remove_last_step();  // keep the list at 100,000 steps
      input.release(3000 + i, 7);
    }
    capture::stop_recording(false);
    while (capture::recording_workers_running() > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QMetaObject::invokeMethod(&application, [] { QApplication::exit(); });
  });
  application.exec();
  driver.join();
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(dir);
  if (failed || millis.empty()) return 1;

  std::sort(millis.begin(), millis.end());
  const auto at = [&](double share) {
    return millis[std::min(millis.size() - 1, static_cast<std::size_t>(share * millis.size()))];
  };
  std::printf(
      "press to row, %d steps in the list, %d presses (the window's model on a Qt UI "
      "thread)\n",
      list_size, samples);
  std::printf("median %.3f ms   p99 %.3f ms   max %.3f ms   (target: p99 < 2 ms)\n", at(0.5),
              at(0.99), millis.back());
  std::printf("BENCH|press to row, median, 100,000 steps listed|%.3f|ms|<|2\n", at(0.5));
  std::printf("BENCH|press to row, p99, 100,000 steps listed|%.3f|ms|<|2\n", at(0.99));
  return 0;
}
