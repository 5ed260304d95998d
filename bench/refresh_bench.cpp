// Rebuilding the step list view for 10,000 steps, until the view has painted.
// Run under an X server: xvfb-run -a ./refresh_bench

#include <QApplication>
#include <algorithm>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "../tests/app/main_window_access.h"
#include "app/main_window.h"
#include "app/qt_window.h"
#include "app/step_list_view.h"
#include "platform/qt/qt_ui.h"
#include "platform/services.h"
#include "steps/step_list.h"

// Fills the real main window with a list of 10,000 made-up steps and times how long a refresh
// takes until the list's viewport has been repainted. The window and UI objects are entered in the
// shared services before the list is set or refreshed. After a few untimed rounds, the same
// measurement runs at two scroll positions, and each prints its medians.
int main(int argc, char** argv) {
  // QApplication picks its platform plugin when it is constructed, so the default must be set
  // before that; a value the caller has set wins.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  app::use_dark_appearance(application);
  platform::QtUi ui;
  app::MainWindow window;
  app::QtWindow ops(window, ui);
  platform::services().ui = &ui;
  platform::services().window = &ops;
  window.show();
  QApplication::processEvents();
  ui.set_ready();

  constexpr int step_total = 10000;
  auto list = std::make_shared<steps::StepList>();
  for (int i = 0; i < step_total; ++i) {
    auto step = std::make_shared<steps::ClickStep>();
    step->set("x", 100 + i % 1000);
    // Together x and y differ for every step: i = 2345 gives x = 445 and y = 202.
    step->set("y", 200 + i / 1000);
    step->set("button", steps::Value(std::string("Button.left")));
    step->set("action_type", steps::Value(std::string(steps::ACTION_TYPES[i % 7])));
    step->set("delay_before_this_click", 0.01 * (i % 300));
    list->push_back(step);
  }
  steps::replace_list(list);

  // Wall time, and the CPU time of this thread: on a busy machine the wall
  // time also holds the time other processes ran.
  struct Figures {
    // The two lists are sorted separately, so equal indexes need not belong to the same round.
    std::vector<double> wall_ms, cpu_ms;
  };
  auto cpu_now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  };
  auto time_refresh = [&](int rounds) {
    Figures f;
    for (int round = 0; round < rounds; ++round) {
      const double cpu_start = cpu_now();
      const auto start = std::chrono::steady_clock::now();
      steps::refresh_step_list();
      // repaint() paints before it returns, where update() would only queue the painting and leave
      // it out of the time. processEvents() then handles what the refresh has posted.
      widgets(window).step_list->viewport()->repaint();
      QApplication::processEvents();
      const auto end = std::chrono::steady_clock::now();
      f.cpu_ms.push_back(cpu_now() - cpu_start);
      f.wall_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    // Sorted, the median is at size / 2 (index 15 of 30, the upper of the two middle ones) and the
    // maximum is at the back.
    std::sort(f.wall_ms.begin(), f.wall_ms.end());
    std::sort(f.cpu_ms.begin(), f.cpu_ms.end());
    return f;
  };

  time_refresh(3);  // warm-up: fonts, glyph caches
  for (double fraction : {0.0, 0.5}) {
    ops.scroll_to_fraction(fraction);
    const Figures f = time_refresh(30);
    std::printf(
        "refresh_step_list, %d steps, scrolled to %.1f: wall median %.2f ms (max %.2f), "
        "CPU median %.2f ms (target < 10 ms)\n",
        step_total, fraction, f.wall_ms[f.wall_ms.size() / 2], f.wall_ms.back(),
        f.cpu_ms[f.cpu_ms.size() / 2]);
    std::printf("BENCH|refresh_step_list, %d rows, scrolled to %.1f|%.2f|ms|<|10\n", step_total,
                fraction, f.wall_ms[f.wall_ms.size() / 2]);
  }
  return 0;
}
