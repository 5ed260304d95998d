// How soon an injected press reaches the mouse listener's callback, how soon
// the last key of a combination (Ctrl+Alt+R) runs its hotkey's toggle, and how
// soon a listener ends after stop(). Runs against its own Xvfb, so that the
// 2,000 clicks and key presses land nowhere that matters.
//
//   build/bench/listener_latency_bench [presses]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "../tests/support/private_xvfb.h"
#include "../tests/support/x11_client.h"
#include "platform/input.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void report(const char* what, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) { return samples[static_cast<size_t>(q * double(samples.size() - 1))]; };
  std::printf("%-34s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, samples.size(),
              at(0.5), at(0.99), samples.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::atoi(argv[1]) : 2000;
  test::PrivateXvfb xvfb;
  auto backend = platform::make_input_backend();
  if (!backend->unavailable_reason().empty()) {
    std::fprintf(stderr, "%s\n", backend->unavailable_reason().c_str());
    return 1;
  }

  std::mutex mutex;
  std::condition_variable arrived;
  Clock::time_point pressed_at{};
  int releases = 0;
  auto listener = backend->listen_mouse(
      {[&](int, int, platform::MouseButton, bool pressed, double) {
         const auto now = Clock::now();
         std::lock_guard lock(mutex);
         if (pressed)
           pressed_at = now;
         else
           ++releases;
         arrived.notify_all();
         return platform::Listen::go_on;
       },
       {}});

  std::vector<double> press_latency;
  for (int i = 0; i < presses; ++i) {
    const auto sent = Clock::now();
    backend->injector().click(100 + i % 500, 100 + i % 300, platform::left_button);
    std::unique_lock lock(mutex);
    // The release is waited for as well, so that no press overlaps the next.
    if (!arrived.wait_for(lock, std::chrono::seconds(2), [&] { return releases == i + 1; })) {
      std::fprintf(stderr, "press %d never arrived\n", i);
      return 1;
    }
    press_latency.push_back(ms(pressed_at - sent));
  }
  listener.reset();
  report("injected press -> callback", press_latency);
  {
    std::vector<double> sorted = press_latency;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) { return sorted[static_cast<size_t>(q * double(sorted.size() - 1))]; };
    std::printf("BENCH|press to listener callback, median|%.3f|ms|<|0.2\n", at(0.5));
    std::printf("BENCH|press to listener callback, p99|%.3f|ms|<|1\n", at(0.99));
  }

  // Ctrl+Alt+R and Ctrl+Alt+T in turn, each press after the other's release:
  // a release and a press of one key in the same server millisecond would be
  // taken for auto-repeat.
  {
    using platform::KeyCombination;
    const unsigned ctrl_alt = platform::modifier::ctrl | platform::modifier::alt;
    Clock::time_point fired_at{};
    int fired = 0;
    auto toggle = [&] {
      const auto now = Clock::now();
      std::lock_guard lock(mutex);
      fired_at = now;
      ++fired;
      arrived.notify_all();
    };
    auto hotkeys = backend->listen_hotkeys(
        {{KeyCombination("R", ctrl_alt), toggle}, {KeyCombination("T", ctrl_alt), toggle}});
    test::X11Client client;
    client.key(XK_Control_L, true);
    client.key(XK_Alt_L, true);
    std::vector<double> combination_latency;
    for (int i = 0; i < presses; ++i) {
      const KeyCode key = client.keycode(i % 2 ? XK_t : XK_r);
      const auto sent = Clock::now();
      // Synced as the injector's click is, for the same measure as the mouse.
      XTestFakeKeyEvent(client.get(), key, True, CurrentTime);
      XSync(client.get(), False);
      {
        std::unique_lock lock(mutex);
        if (!arrived.wait_for(lock, std::chrono::seconds(2), [&] { return fired == i + 1; })) {
          std::fprintf(stderr, "combination %d never fired\n", i);
          return 1;
        }
        combination_latency.push_back(ms(fired_at - sent));
      }
      XTestFakeKeyEvent(client.get(), key, False, CurrentTime);
      XSync(client.get(), False);
    }
    client.key(XK_Alt_L, false);
    client.key(XK_Control_L, false);
    hotkeys.reset();
    report("combination key press -> toggle", combination_latency);
    std::sort(combination_latency.begin(), combination_latency.end());
    auto at = [&](double q) {
      return combination_latency[static_cast<size_t>(q * double(combination_latency.size() - 1))];
    };
    std::printf("BENCH|Ctrl+Alt+R press to hotkey toggle, median|%.3f|ms|<|0.2\n", at(0.5));
    std::printf("BENCH|Ctrl+Alt+R press to hotkey toggle, p99|%.3f|ms|<|1\n", at(0.99));
  }

  std::vector<double> start_time, stop_time;
  for (int i = 0; i < 200; ++i) {
    const auto t0 = Clock::now();
    auto l = backend->listen_keys({[](platform::Key) { return platform::Listen::go_on; }, {}});
    const auto t1 = Clock::now();
    l->stop();
    l->join();
    const auto t2 = Clock::now();
    start_time.push_back(ms(t1 - t0));
    stop_time.push_back(ms(t2 - t1));
  }
  report("listener start (live)", start_time);
  report("listener stop() -> ended", stop_time);
  return 0;
}
