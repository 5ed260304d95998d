// A stop request during a long Type, on a private Xvfb: from the request to
// type_text's return, with the server done with every key sent; the whole
// text would take seconds more. Beside it, what one note to the release guard
// costs the injector (a write to a socket, no round trip) and the typing rate
// with its batches and notes.
//
//   build-bench/bench/type_stop_bench [runs]

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/private_xvfb.h"
#include "platform/input.h"
#include "platform/release_guard.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples.empty() ? -1.0 : samples[samples.size() / 2];
}

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  test::PrivateXvfb xvfb;
  auto backend = platform::make_input_backend();
  if (!backend->unavailable_reason().empty()) {
    std::printf("no X11 input: %s\n", backend->unavailable_reason().c_str());
    return 1;
  }
  auto& injector = backend->injector();

  std::string text;
  while (text.size() < 2'000'000) text += "The quick brown fox jumps over the lazy dog. ";
  const std::string rate_text = text.substr(0, 200'000);

  std::vector<double> stop_ms, chars_per_second;
  for (int run = 0; run < runs; ++run) {
    // The rate, on a text typed whole.
    injector.stop_typing_when(nullptr);
    const auto typed = Clock::now();
    injector.type_text(rate_text);
    chars_per_second.push_back(static_cast<double>(rate_text.size()) / since(typed));

    // The stop, 0.3 s into a text of several seconds.
    std::atomic<bool> stop{false};
    injector.stop_typing_when([&stop] { return stop.load(); });
    Clock::time_point asked;
    std::thread typist([&] { injector.type_text(text); });
    std::this_thread::sleep_for(300ms);
    asked = Clock::now();
    stop = true;
    typist.join();
    stop_ms.push_back(since(asked) * 1000.0);
  }

  // One note to a guard, as each press and release of a hold is told.
  platform::ReleaseGuard guard([]() -> std::optional<platform::GuardLine> {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return std::nullopt;
    platform::GuardLine line;
    line.fd = pair[0];  // the other end stays open: the line never hangs up
    return line;
  });
  constexpr int NOTES = 100'000;
  const auto noted = Clock::now();
  for (int i = 0; i < NOTES / 2; ++i) {
    guard.tell({platform::ReleaseGuard::Word::key_down, 50});
    guard.tell({platform::ReleaseGuard::Word::key_up, 50});
  }
  const double note_us = since(noted) / NOTES * 1e6;

  std::printf(
      "X11, medians of %d: a stop ends a long Type in %.2f ms; typing %.0f characters/s; "
      "one note to the release guard %.2f us\n",
      runs, median(stop_ms), median(chars_per_second), note_us);
  std::printf("BENCH|a stop request ends a long Type, X11|%.2f|ms|<=|5\n", median(stop_ms));
  std::printf("BENCH|one press or release told to the release guard|%.2f|us|<|10\n", note_us);
  std::printf("BENCH|Type 200,000 characters with the guard's notes, X11|%.3f|s|<|1\n",
              static_cast<double>(rate_text.size()) / median(chars_per_second));
  return 0;
}
