// Fast, exact clicking, measured on what reaches the display server: every
// press and release seen through RECORD on a private Xvfb, with its arrival
// time. Peers run on the same server in the same run.
//
//  - clicks per second of a 2000-step script at the pointer, pause 0 and
//    delay 0, side by side with `xdotool click --repeat 2000 --delay 0 1`;
//  - `tumblewick click --interval 20 --count 500`: each gap's error and the
//    total against its schedule;
//  - the stop: from the play hotkey's press to the last injected event.
//
//   build-bench/bench/click_rate_bench

#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "../tests/support/child_process.h"
#include "../tests/support/poll.h"
#include "../tests/support/private_xvfb.h"
#include "../tests/support/x11_client.h"
#include "platform/input.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string program = TUMBLEWICK_BINARY_DIR "/tumblewick";

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What reaches the display: the arrival time of each press and release, and
// of the play hotkey's press.
class Arrivals {
public:
  explicit Arrivals(platform::InputBackend& backend) {
    mouse_ = backend.listen_mouse({[this](int, int, platform::MouseButton, bool pressed, double) {
                                     const double now = seconds_now();
                                     std::lock_guard lock(mutex_);
                                     (pressed ? presses_ : releases_).push_back(now);
                                     return platform::Listen::go_on;
                                   },
                                   {}});
    keys_ = backend.listen_keys({[this](platform::Key key) {
                                   const double now = seconds_now();
                                   std::lock_guard lock(mutex_);
                                   if (key == platform::Key::f9) f9_ = now;
                                   return platform::Listen::go_on;
                                 },
                                 [](platform::Key) { return platform::Listen::go_on; }});
  }
  void clear() {
    std::lock_guard lock(mutex_);
    presses_.clear();
    releases_.clear();
    f9_ = -1.0;
  }
  std::vector<double> presses() {
    std::lock_guard lock(mutex_);
    return presses_;
  }
  std::size_t press_count() {
    std::lock_guard lock(mutex_);
    return presses_.size();
  }
  double last_event() {
    std::lock_guard lock(mutex_);
    double last = -1.0;
    if (!presses_.empty()) last = std::max(last, presses_.back());
    if (!releases_.empty()) last = std::max(last, releases_.back());
    return last;
  }
  double f9() {
    std::lock_guard lock(mutex_);
    return f9_;
  }

private:
  std::unique_ptr<platform::Listener> mouse_;
  std::unique_ptr<platform::Listener> keys_;
  std::mutex mutex_;
  std::vector<double> presses_;
  std::vector<double> releases_;
  double f9_ = -1.0;
};

// Runs a command to its end; its exit status, or -1.
int run(const std::vector<std::string>& args, const fs::path& folder) {
  const pid_t pid = test::spawn(args, test::environment_with({}), folder.string());
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

double quantile(std::vector<double> samples, double q) {
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))];
}

// Clicks per second from the first press that arrived to the last.
double rate_of(Arrivals& arrivals, const std::vector<std::string>& command, std::size_t clicks,
               const fs::path& folder) {
  arrivals.clear();
  const int status = run(command, folder);
  test::eventually([&] { return arrivals.press_count() >= clicks; }, 10s);
  const auto presses = arrivals.presses();
  if (status != 0 || presses.size() != clicks) {
    std::printf("%s: status %d, %zu of %zu presses arrived\n", command[0].c_str(), status,
                presses.size(), clicks);
    return 0.0;
  }
  return static_cast<double>(clicks - 1) / (presses.back() - presses.front());
}

void clicks_per_second(Arrivals& arrivals, const fs::path& folder) {
  constexpr std::size_t clicks = 2000;
  const fs::path script = folder / "at_pointer.json";
  {
    std::ofstream out(script);
    out << "[\n";
    for (std::size_t i = 0; i < clicks; ++i)
      out << "  {\"x\": 0, \"y\": 0, \"button\": \"Button.left\", \"action_type\": \"Left "
             "Click\", \"delay_before_this_click\": 0, \"at_pointer\": true}"
          << (i + 1 < clicks ? ",\n" : "\n");
    out << "]\n";
  }
  // Best of three for each, taken in turns, so that a busy moment of the
  // shared machine hurts neither alone.
  double ours = 0.0, xdotool = 0.0;
  for (int round = 0; round < 3; ++round) {
    ours = std::max(ours, rate_of(arrivals, {program, "play", script.string(), "--pause", "0"},
                                  clicks, folder));
    xdotool = std::max(xdotool, rate_of(arrivals,
                                        {"xdotool", "click", "--repeat", std::to_string(clicks),
                                         "--delay", "0", "1"},
                                        clicks, folder));
  }
  std::printf("2000 clicks at the pointer: tumblewick play %.0f/s, xdotool %.0f/s\n", ours,
              xdotool);
  std::printf("BENCH|play at the pointer, clicks per second|%.0f|clicks/s|<|1e12\n", ours);
  std::printf("BENCH|xdotool click, same server, clicks per second|%.0f|clicks/s|<|1e12\n",
              xdotool);
  std::printf("BENCH|xdotool's rate over ours (at most 1)|%.3f|ratio|<=|1\n",
              ours > 0 ? xdotool / ours : 1e9);
}

void interval_fidelity(Arrivals& arrivals, const fs::path& folder) {
  constexpr int count = 500;
  constexpr double interval = 0.020;
  arrivals.clear();
  const int status = run({program, "click", "--interval", "20", "--count", std::to_string(count)},
                         folder);
  test::eventually([&] { return arrivals.press_count() >= count; }, 10s);
  const auto presses = arrivals.presses();
  if (status != 0 || presses.size() != count) {
    std::printf("click --interval 20: status %d, %zu of %d presses arrived\n", status,
                presses.size(), count);
    return;
  }
  std::vector<double> errors;
  for (std::size_t i = 1; i < presses.size(); ++i)
    errors.push_back(std::abs(presses[i] - presses[i - 1] - interval) * 1000.0);
  const double total = presses.back() - presses.front();
  const double nominal = (count - 1) * interval;
  std::printf(
      "click --interval 20 --count 500: gap error median %.3f ms, p99 %.3f ms, "
      "total %.4f s for %.2f s\n",
      quantile(errors, 0.5), quantile(errors, 0.99), total, nominal);
  std::printf("BENCH|click interval 20 ms, gap error median|%.3f|ms|<=|0.2\n",
              quantile(errors, 0.5));
  std::printf("BENCH|click interval 20 ms, gap error p99|%.3f|ms|<=|1\n", quantile(errors, 0.99));
  std::printf("BENCH|click 500 x 20 ms, total off its schedule|%.3f|%%|<=|0.5\n",
              std::abs(total - nominal) / nominal * 100.0);
}

void stop_latency(Arrivals& arrivals, const fs::path& folder) {
  test::X11Client user;
  std::vector<double> latencies;
  for (int round = 0; round < 10; ++round) {
    arrivals.clear();
    const pid_t pid = test::spawn({program, "click", "--interval", "1"}, test::environment_with({}),
                                  folder.string());
    // Clicking for a while first: the hotkey is live by then.
    if (!test::eventually([&] { return arrivals.press_count() >= 300; }, 20s)) {
      std::printf("stop latency: the clicker did not start\n");
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    user.tap(XK_F9);
    int status = 0;
    const bool ended = test::eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10s);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      std::printf("stop latency: F9 did not stop the clicker\n");
      return;
    }
    // Whatever the X server still had to deliver has arrived by now.
    XSync(user.get(), False);
    test::eventually([&] { return arrivals.f9() > 0; }, 2s);
    latencies.push_back(std::max(0.0, arrivals.last_event() - arrivals.f9()) * 1000.0);
  }
  std::printf("F9 to the last injected event: median %.3f ms, max %.3f ms (10 stops)\n",
              quantile(latencies, 0.5), quantile(latencies, 1.0));
  std::printf("BENCH|stop: F9 to the last injected event, median|%.3f|ms|<=|5\n",
              quantile(latencies, 0.5));
}

}  // namespace

int main() {
  test::PrivateXvfb xvfb;
  auto backend = platform::make_input_backend();
  if (!backend->unavailable_reason().empty()) {
    std::fprintf(stderr, "%s\n", backend->unavailable_reason().c_str());
    return 1;
  }
  const fs::path folder = fs::temp_directory_path() /
                          ("click_rate_bench." + std::to_string(getpid()));
  fs::create_directories(folder);
  // No settings file of the user's: the defaults, F9 among them.
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  {
    Arrivals arrivals(*backend);
    clicks_per_second(arrivals, folder);
    interval_fidelity(arrivals, folder);
    stop_latency(arrivals, folder);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
