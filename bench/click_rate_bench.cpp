// Fast, exact clicking, measured on what reaches the display server: every
// press and release seen through RECORD on a private Xvfb, with its arrival
// time. Peers run on the same server in the same run.
//
//  - clicks per second of a 2000-step script at the pointer, pause 0 and
//    delay 0, side by side with `xdotool click --repeat 2000 --delay 0 1`;
//  - `tumblewick click --interval 20 --count 500`: each gap's error and the
//    total against its schedule;
//  - the stop: from the play hotkey's press to the last injected event;
//  - the window's Clicker page at 1 ms against `tumblewick click --interval
//    1`, 10,000 clicks each: the rate against its schedule and each gap's
//    error;
//  - `play --speed 2` and `--speed 0.5` of a script with 10 s of delays: the
//    time from its first click to its last against 5 s and 20 s.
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
#include <iterator>
#include <mutex>
#include <sstream>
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

struct GapFigures {
  double rate = 0.0;       // clicks per second from the first press to the last
  double error_p99 = 0.0;  // ms off the interval
  std::size_t clicks = 0;
};

GapFigures gap_figures(const std::vector<double>& presses, double interval) {
  GapFigures figures;
  figures.clicks = presses.size();
  if (presses.size() < 2) return figures;
  std::vector<double> errors;
  for (std::size_t i = 1; i < presses.size(); ++i)
    errors.push_back(std::abs(presses[i] - presses[i - 1] - interval) * 1000.0);
  figures.rate = static_cast<double>(presses.size() - 1) / (presses.back() - presses.front());
  figures.error_p99 = quantile(errors, 0.99);
  return figures;
}

std::string text_of(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window, its Clicker page set to 1 ms and `count` clicks at a point off
// the window, started by its Start button; the presses that arrived.
std::vector<double> clicker_page_presses(Arrivals& arrivals, const fs::path& folder, int count) {
  const fs::path config = folder / "page-config";
  fs::create_directories(config / "tumblewick");
  std::ofstream(config / "tumblewick" / "tumblewick.conf")
      << "[clicker]\ninterval_ms=1\nrepeat=times\ntimes=" << count
      << "\nposition=point\npoint=700,300\n";
  const fs::path report = folder / "page-report.txt";
  fs::remove(report);
  const fs::path runtime = folder / "page-runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const pid_t pid = test::spawn(
      {"/bin/sh", "-c", "exec \"$0\" >\"$1\"", program, report.string()},
      test::environment_with({"XDG_CONFIG_HOME=" + config.string(),
                              "XDG_RUNTIME_DIR=" + runtime.string(), "TUMBLEWICK_REPORT_WINDOW=1",
                              "QT_QPA_PLATFORM=xcb"}),
      folder.string());
  std::vector<double> presses;
  test::X11Client user;
  const auto place_of = [&](const std::string& name) -> std::optional<std::pair<int, int>> {
    std::istringstream lines(text_of(report));
    std::string line;
    std::optional<std::pair<int, int>> centre;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string kind, named;
      int x = 0, y = 0, w = 0, h = 0;
      if (words >> kind >> named >> x >> y >> w >> h && kind == "place" && named == name)
        centre = std::pair{x + w / 2, y + h / 2};
    }
    return centre;
  };
  Window window = 0;
  std::optional<std::pair<int, int>> tab;
  const bool up = test::eventually(
      [&] {
        window = user.find_window("Tumblewick");
        return window && (tab = place_of("clicker_page_button"));
      },
      20s);
  if (up) {
    const auto [left, top] = user.origin(window);
    user.click(left + tab->first, top + tab->second);
    std::optional<std::pair<int, int>> start;
    if (test::eventually([&] { return (start = place_of("clicker_start_button")).has_value(); },
                         10s)) {
      arrivals.clear();
      // Its clicks go to the point, away from the button; the press on the
      // button is the first to arrive.
      user.click(left + start->first, top + start->second);
      test::eventually([&] { return text_of(report).find("status Done: ") != std::string::npos; },
                       60s);
      test::eventually(
          [&] { return arrivals.press_count() >= static_cast<std::size_t>(count) + 1; }, 5s);
      presses = arrivals.presses();
      if (!presses.empty()) presses.erase(presses.begin());
    }
  }
  if (presses.empty()) std::printf("the Clicker page did not click: %s\n", text_of(report).c_str());
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return presses;
}

void clicker_page_against_click(Arrivals& arrivals, const fs::path& folder) {
  constexpr int count = 10'000;  // 10 s at 1 ms
  const GapFigures page = gap_figures(clicker_page_presses(arrivals, folder, count), 0.001);
  arrivals.clear();
  const int status = run(
      {program, "click", "--interval", "1", "--count", std::to_string(count), "--at", "700,300"},
      folder);
  test::eventually([&] { return arrivals.press_count() >= count; }, 10s);
  const GapFigures cli = gap_figures(arrivals.presses(), 0.001);
  if (status != 0) std::printf("click --interval 1: status %d\n", status);
  std::printf(
      "10,000 clicks at 1 ms: Clicker page %zu clicks at %.1f/s, gap error p99 %.3f ms; "
      "tumblewick click %zu at %.1f/s, p99 %.3f ms\n",
      page.clicks, page.rate, page.error_p99, cli.clicks, cli.rate, cli.error_p99);
  std::printf("BENCH|Clicker page at 1 ms, off 1000 clicks/s|%.3f|%%|<=|0.5\n",
              std::abs(page.rate - 1000.0) / 10.0);
  std::printf("BENCH|Clicker page at 1 ms, gap error p99|%.3f|ms|<=|1\n", page.error_p99);
  std::printf("BENCH|click --interval 1, off 1000 clicks/s|%.3f|%%|<=|0.5\n",
              std::abs(cli.rate - 1000.0) / 10.0);
  std::printf("BENCH|click --interval 1, gap error p99|%.3f|ms|<=|1\n", cli.error_p99);
  std::printf("BENCH|Clicker page's rate over click's (about 1)|%.4f|ratio|>=|0.995\n",
              cli.rate > 0 ? page.rate / cli.rate : 0.0);
}

void speed_waits(Arrivals& arrivals, const fs::path& folder) {
  // Eleven clicks, ten delays of 1 s between them: 10 s of waits at speed 1.
  const fs::path script = folder / "ten_seconds.json";
  {
    std::ofstream out(script);
    out << "[\n";
    for (int i = 0; i < 11; ++i)
      out << "  {\"x\": 700, \"y\": 300, \"button\": \"Button.left\", \"action_type\": \"Left "
             "Click\", \"delay_before_this_click\": "
          << (i == 0 ? 0 : 1) << "}" << (i < 10 ? ",\n" : "\n");
    out << "]\n";
  }
  for (const auto& [speed, expected] :
       std::initializer_list<std::pair<const char*, double>>{{"2", 5.0}, {"0.5", 20.0}}) {
    arrivals.clear();
    const int status = run({program, "play", script.string(), "--pause", "0", "--speed", speed},
                           folder);
    test::eventually([&] { return arrivals.press_count() >= 11; }, 10s);
    const auto presses = arrivals.presses();
    if (status != 0 || presses.size() != 11) {
      std::printf("play --speed %s: status %d, %zu of 11 presses\n", speed, status, presses.size());
      continue;
    }
    const double span = presses.back() - presses.front();
    std::printf("play --speed %s of 10 s of delays: %.4f s for %.1f s\n", speed, span, expected);
    std::printf("BENCH|play --speed %s, 10 s of delays off %.0f s|%.3f|%%|<=|1\n", speed, expected,
                std::abs(span - expected) / expected * 100.0);
  }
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
    clicker_page_against_click(arrivals, folder);
    speed_waits(arrivals, folder);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
