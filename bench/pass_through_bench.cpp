// What recording on a wlroots compositor adds to each click: on a headless
// sway of its own, with the native test window full screen, the time from a
// click's release to the window's press while the capture layer passes the
// click on, against the time from the press to the window's press with no
// capture, side by side in one run.
//
//   build/bench/pass_through_bench [clicks]

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    fd_ = fds[0];
  }
  ~WindowOnPipe() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    close(fd_);
  }
  // Waits up to `seconds` for a line that starts with `word`; when it came.
  bool wait_for(const std::string& word, Clock::time_point& when, int seconds = 10) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      for (std::size_t end; (end = text_.find('\n')) != std::string::npos;) {
        const std::string line = text_.substr(0, end);
        text_.erase(0, end + 1);
        if (line.rfind(word, 0) == 0) {
          when = read_at_;
          return true;
        }
      }
      pollfd readable{fd_, POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return false;
      read_at_ = Clock::now();
      text_.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
  }

private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string text_;
  Clock::time_point read_at_;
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

}  // namespace

int main(int argc, char** argv) {
  const int clicks = argc > 1 ? std::atoi(argv[1]) : 200;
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

  const double added = median(passed) - median(bare);
  std::printf("no capture, press to the window's press:          median %.3f ms\n", median(bare));
  std::printf("capture, release to the window's press:           median %.3f ms\n", median(passed));
  std::printf("ratio capture / no capture:                        %.2f\n",
              median(passed) / median(bare));
  std::printf("BENCH|added latency per passed-through click (sway)|%.3f|ms|<=|2\n", added);
  return 0;
}
