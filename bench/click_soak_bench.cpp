// A long run of `tumblewick click --interval 1` on a private Xvfb: its
// resident memory sampled as it goes, and no button left down after Ctrl+C.
// Ten minutes unless TUMBLEWICK_SOAK_SECONDS says otherwise.
//
//   build-bench/bench/click_soak_bench

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../tests/support/child_process.h"
#include "../tests/support/poll.h"
#include "../tests/support/private_xvfb.h"
#include "../tests/support/x11_client.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives -1 when the status file cannot be opened or has no VmRSS line, as for a process that has
// ended but not yet been waited for. The 6 skips "VmRSS:"; atol passes over the blanks and stops
// before the unit.
long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The server's mask also carries modifier keys such as Shift, so only the five button bits are
// kept. The result is a bit mask, not a count: button 1 alone gives 256.
unsigned buttons_down(Display* display) {
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

}  // namespace

int main() {
  const char* given = std::getenv("TUMBLEWICK_SOAK_SECONDS");
  // Text that is not a number reads as 0 and so becomes 20 seconds.
  const int seconds = given ? std::max(20, std::atoi(given)) : 600;
  test::PrivateXvfb xvfb;
  test::X11Client user;
  const fs::path folder = fs::temp_directory_path() / ("click_soak." + std::to_string(getpid()));
  fs::create_directories(folder);
  const pid_t pid = test::spawn(
      {TUMBLEWICK_BINARY_DIR "/tumblewick", "click", "--interval", "1"},
      test::environment_with({"XDG_CONFIG_HOME=" + (folder / "config").string()}), folder.string());
  // The first samples are start-up; growth is counted from a tenth of the way.
  const auto start = std::chrono::steady_clock::now();
  long settled = -1, last = -1, peak = -1;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
    std::this_thread::sleep_for(1s);
    last = resident_kib(pid);
    // The child stays unreaped until the waitpid below, so its pid is still its own when the
    // signal is sent.
    if (last < 0) break;  // it ended by itself
    peak = std::max(peak, last);
    // Set once, by the first sample at or past the mark: 60 s into a 600 s run.
    if (settled < 0 &&
        std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds / 10))
      settled = last;
  }
  kill(pid, SIGINT);
  int status = 0;
  const bool ended = test::eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10s);
  if (!ended) {
    // This wait leaves status at 0, so a forced kill counts as exit 0 and is reported as 130 off.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // An exit with 130 and a death by SIGINT (128 + 2) both give 130.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  XSync(user.get(), False);
  const unsigned down = buttons_down(user.get());
  std::printf(
      "click --interval 1 for %d s: RSS %ld KiB after %d s, %ld KiB at the end, peak %ld "
      "KiB; exit %d after Ctrl+C; buttons down after: %u\n",
      seconds, settled, seconds / 10, last, peak, code, down);
  // Without both samples, 999999 overshoots the 256 bound; memory that shrank gives a negative
  // growth, which meets it.
  std::printf("BENCH|soak: RSS growth after the first tenth|%ld|KiB|<=|256\n",
              settled < 0 || last < 0 ? 999999 : last - settled);
  std::printf("BENCH|soak: buttons left down after Ctrl+C|%u|buttons|<=|0\n", down);
  std::printf("BENCH|soak: exit status after Ctrl+C (130 expected), off by|%d|status|<=|0\n",
              std::abs(code - 130));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
