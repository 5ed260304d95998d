// What recording on a wlroots compositor and on KWin adds to each click: on a
// headless sway and a headless KWin of its own, with the native test window
// full screen, the time from a click's release to the window's press while
// the capture layer passes the click on, against the time from the press to
// the window's press with no capture, side by side in one run on each.
//
//   build/bench/pass_through_bench [clicks] [sway|kwin]

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../tests/kwin/headless_kwin.h"
#include "../tests/wayland/headless_sway.h"
#include "../tests/wayland/test_pointer.h"
#include "platform/input.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// Lines read from a pipe as they come, each stamped by a thread of its own
// the moment it arrives, so that nothing the measuring thread waits for
// (a helper process's end) delays the stamp.
class Lines {
public:
  explicit Lines(int fd) : fd_(fd), reader_([this] { read_all(); }) {}
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;
  ~Lines() {
    stop_ = true;
    reader_.join();
    if (fd_ >= 0) close(fd_);
  }
  // Waits up to `seconds` for a line not yet seen that starts with `word`;
  // when it came.
  bool wait_for(const std::string& word, Clock::time_point& when, int seconds = 10) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    std::unique_lock lock(mutex_);
    for (;;) {
      for (; next_ < lines_.size(); ++next_) {
        if (lines_[next_].second.rfind(word, 0) != 0) continue;
        when = lines_[next_++].first;
        return true;
      }
      if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout && next_ == lines_.size())
        return false;
    }
  }

private:
  void read_all() {
    std::string text;
    while (!stop_) {
      pollfd readable{fd_, POLLIN, 0};
      if (poll(&readable, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EAGAIN) continue;
      if (n <= 0) return;
      const auto now = Clock::now();
      text.append(buffer, static_cast<std::size_t>(n));
      std::lock_guard lock(mutex_);
      for (std::size_t end; (end = text.find('\n')) != std::string::npos;) {
        lines_.emplace_back(now, text.substr(0, end));
        text.erase(0, end + 1);
      }
      arrived_.notify_all();
    }
  }

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<Clock::time_point, std::string>> lines_;
  std::size_t next_ = 0;
  std::thread reader_;  // last: it reads the members above
};

// The native test window with its reports on a pipe, read as they come.
class WindowOnPipe {
public:
  explicit WindowOnPipe(const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(2);
    std::vector<std::string> argv{TUMBLEWICK_BINARY_DIR "/tests/native_press_window"};
    std::vector<char*> args{argv[0].data(), nullptr}, envp;
    std::vector<std::string> copy = env;
    for (auto& e : copy) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(fds[1], 1);
      close(fds[0]);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    close(fds[1]);
    lines_ = std::make_unique<Lines>(fds[0]);
  }
  ~WindowOnPipe() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool wait_for(const std::string& word, Clock::time_point& when, int seconds = 10) {
    return lines_->wait_for(word, when, seconds);
  }

private:
  pid_t pid_ = -1;
  std::unique_ptr<Lines> lines_;
};

// Clicks at spots over the window, `clicks` times; with `from_release`, the
// time from each release to the window's press, else from each press.
std::vector<double> measure(wayland_test::TestPointer& pointer, WindowOnPipe& window, int clicks,
                            bool from_release) {
  std::vector<double> samples;
  for (int i = 0; i < clicks; ++i) {
    // Far enough apart that no two clicks make a double click.
    pointer.move({100 + (i % 10) * 100, 100 + (i / 10 % 8) * 100});
    const auto pressed = Clock::now();
    pointer.press();
    const auto released = Clock::now();
    pointer.release();
    Clock::time_point arrived;
    if (!window.wait_for("press", arrived)) {
      std::fprintf(stderr, "click %d never reached the window\n", i);
      std::exit(1);
    }
    samples.push_back(ms(arrived - (from_release ? released : pressed)));
  }
  return samples;
}

void report(const char* desktop, const std::vector<double>& bare,
            const std::vector<double>& passed) {
  const double added = median(passed) - median(bare);
  std::printf("%s, no capture, press to the window's press:  median %.3f ms\n", desktop,
              median(bare));
  std::printf("%s, capture, release to the window's press:   median %.3f ms\n", desktop,
              median(passed));
  std::printf("%s, ratio capture / no capture:                %.2f\n", desktop,
              median(passed) / median(bare));
  std::printf("BENCH|added latency per passed-through click (%s)|%.3f|ms|<=|2\n", desktop, added);
  std::fflush(stdout);
}

double seconds_of(Clock::time_point at) {
  return std::chrono::duration<double>(at.time_since_epoch()).count();
}

// On KWin the user's hand is kwin_input, a run per click (its fake input
// is the only way in), which stamps the monotonic clock just before it sends
// the action that the window's press follows: the press with no capture, the
// release with one.
std::vector<double> measure_on_kwin(const kwin_test::HeadlessKwin& kwin, Lines& window, int clicks,
                                    bool from_release) {
  std::vector<double> samples;
  for (int i = 0; i < clicks; ++i) {
    const std::string x = std::to_string(100 + (i % 10) * 100);
    const std::string y = std::to_string(100 + (i / 10 % 8) * 100);
    const std::string left = std::to_string(BTN_LEFT);
    const std::vector<std::string> actions =
        from_release
            ? std::vector<std::string>{"move", x, y, "press", left, "stamp", "release", left}
            : std::vector<std::string>{"move", x, y, "stamp", "press", left, "release", left};
    if (!kwin.user_input(actions)) std::exit(1);
    const std::string out = kwin.user_input_output();
    const std::size_t stamp = out.find("stamp ");
    Clock::time_point arrived;
    if (stamp == std::string::npos || !window.wait_for("press", arrived)) {
      std::fprintf(stderr, "click %d never reached the window on KWin\n", i);
      std::exit(1);
    }
    samples.push_back((seconds_of(arrived) - std::strtod(out.c_str() + stamp + 6, nullptr)) *
                      1000.0);
  }
  return samples;
}

int bench_kwin(int clicks) {
  kwin_test::HeadlessKwin kwin(kwin_test::DesktopEntry::fake_input);
  if (!kwin.error().empty()) {
    std::fprintf(stderr, "%s\n", kwin.error().c_str());
    return 1;
  }
  const auto folder = kwin.make_folder("bench");
  // A headless KWin's seat has a pointer only while a fake input device is
  // connected: one stays, as a real mouse would, between the hand's runs.
  auto mouse = kwin.start({kwin.program("kwin_input").string(), "stay"}, {}, folder / "mouse.txt");
  // The window runs as KWin's user; its reports come through a FIFO, read as
  // they come.
  const auto fifo = folder / "window";
  if (mkfifo(fifo.c_str(), 0600) != 0) return 1;
  Lines window(open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  // A writer of its own keeps the FIFO from reading as ended before the
  // window opens it.
  const int keep_open = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  auto window_process = kwin.start({kwin.program("native_press_window").string()},
                                   {"QT_QPA_PLATFORM=wayland"}, fifo);
  Clock::time_point when;
  if (!window.wait_for("ready", when, 60)) {
    std::fprintf(stderr, "the native window did not come up on KWin\n");
    return 1;
  }
  bool arrived = false;
  for (int tries = 0; tries < 30 && !arrived; ++tries) {
    kwin.user_input({"move", "50", "50", "press", "272", "release", "272"});
    arrived = window.wait_for("press", when, 1);
  }
  if (!arrived) {
    std::fprintf(stderr, "the native window takes no clicks on KWin\n");
    return 1;
  }
  const std::vector<double> bare = measure_on_kwin(kwin, window, clicks, false);

  // The program itself records, as the desktop entry grants it fake input.
  auto recorder = kwin.start(
      {kwin.program("tumblewick").string(), "record", (folder / "bench.json").string()}, {},
      folder / "tumblewick.txt", folder);
  bool covered = false;
  for (int step = 0; step < 30 && !covered; ++step) {
    kwin.user_input({"move", std::to_string(640 + step % 2), "512"});
    covered = window.wait_for("leave", when, 1);
  }
  if (!covered) {
    std::fprintf(stderr, "the capture did not come up on KWin: %s\n",
                 wayland_test::slurp(folder / "tumblewick.txt").c_str());
    return 1;
  }
  const std::vector<double> passed = measure_on_kwin(kwin, window, clicks, true);
  recorder.reset();
  close(keep_open);
  report("KWin", bare, passed);
  return 0;
}

int bench_sway(int clicks) {
  wayland_test::HeadlessSway sway;
  if (!sway.error().empty()) {
    std::fprintf(stderr, "%s\n", sway.error().c_str());
    return 1;
  }
  WindowOnPipe window(sway.client_env({"QT_QPA_PLATFORM=wayland"}));
  Clock::time_point ready;
  if (!window.wait_for("ready", ready, 30)) {
    std::fprintf(stderr, "the native window did not come up\n");
    return 1;
  }
  wayland_test::TestPointer pointer(sway.wayland_display(), 1280, 1024);
  // The window takes clicks a moment after it says it is ready: one click
  // has to arrive before the clock runs.
  bool arrived = false;
  for (int tries = 0; tries < 30 && !arrived; ++tries) {
    pointer.click({50, 50});
    Clock::time_point when;
    arrived = window.wait_for("press", when, 1);
  }
  if (!arrived) {
    std::fprintf(stderr, "the native window takes no clicks\n");
    return 1;
  }

  const std::vector<double> bare = measure(pointer, window, clicks, false);

  setenv("WAYLAND_DISPLAY", sway.wayland_display().c_str(), 1);
  auto backend = platform::make_input_backend();
  if (backend->recording_reach() != platform::RecordingReach::clicks) {
    std::fprintf(stderr, "sway offers no capture layer: %s\n",
                 backend->unavailable_reason().c_str());
    return 1;
  }
  auto capture = backend->listen_mouse(
      {[](int, int, platform::MouseButton, bool, double) { return platform::Listen::go_on; }, {}});
  const std::vector<double> passed = measure(pointer, window, clicks, true);
  capture.reset();

  report("sway", bare, passed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int clicks = argc > 1 ? std::atoi(argv[1]) : 200;
  const std::string only = argc > 2 ? argv[2] : "";
  int status = 0;
  if (only.empty() || only == "sway") status |= bench_sway(clicks);
  if (only.empty() || only == "kwin") status |= bench_kwin(clicks);
  return status;
}
