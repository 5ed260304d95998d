// The preview and the check of a script of 100,000 steps, run as the real
// program: the preview to its first painted frame and from Esc to its end,
// the check from start to exit. Run under an X server: xvfb-run -a ./preview_bench

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes one generated script to a folder of its own, then starts the program on it five times in
// preview mode and five times in check mode, in turn, and prints medians. A preview run is timed
// by two signals: a "shown" line read from the child's stdout through a pipe, and the child's end
// after an Esc key sent through the X server. A check run is timed from before the fork until the
// child has been waited for. A preview that gives either signal no figure ends the whole bench.
double monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// 100,000 steps as a long recorded session gives them: most at a few
// thousand places that are clicked again and again, every tenth an area.
void write_script(const std::string& path, int width, int height) {
  // The seed is fixed, so on a screen of the same size each run of the bench writes the same
  // script and its figures can be compared.
  std::mt19937 random(20261214);
  std::vector<std::pair<int, int>> places;
  for (int i = 0; i < 3000; ++i)
    places.emplace_back(static_cast<int>(random() % static_cast<unsigned>(width)),
                        static_cast<int>(random() % static_cast<unsigned>(height)));
  std::ofstream out(path);
  out << "[\n";
  for (int i = 0; i < 100000; ++i) {
    // Drawing from 3,000 places 100,000 times clicks each about 33 times on average.
    const auto [x, y] = places[random() % places.size()];
    out << (i ? ",\n" : "") << "    {\n        \"x\": " << x << ",\n        \"y\": " << y
        << ",\n        \"button\": \"Button.left\",\n        \"action_type\": \"Left Click\",\n"
        << "        \"delay_before_this_click\": 0.5";
    // The area reaches 20 pixels to each side of the click and is cut at the screen's edges. On a
    // screen 1280 wide, x = 1270 gives x0 = 1250 and x1 = min(1279, 1290) = 1279; x = 10 gives x0
    // = 0 and x1 = 40.
    if (i % 10 == 0) {
      const int x0 = std::max(0, x - 20), y0 = std::max(0, y - 20);
      out << ",\n        \"area\": {\n            \"x0\": " << x0 << ",\n            \"y0\": " << y0
          << ",\n            \"x1\": " << std::min(width - 1, x0 + 40)
          << ",\n            \"y1\": " << std::min(height - 1, y0 + 40) << "\n        }";
    }
    out << "\n    }";
  }
  out << "\n]\n";
}

// Starts args[0] with args as its argument list, its stdout going to out_fd and its stderr
// dropped. The environment variable is set after the fork, so the bench's own environment stays as
// it was.
pid_t spawn(const std::vector<std::string>& args, int out_fd, bool report) {
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out_fd, STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    if (report) setenv("TUMBLEWICK_REPORT_SHOWN", "1", 1);
    std::vector<char*> argv;
    // The pointers borrow the strings in args, which live until execv replaces the process; execv
    // needs the null pointer at the end.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which must not run or be flushed twice.
    _exit(127);
  }
  return pid;
}

struct PreviewRun {
  // -1 stands for "not measured"; main tests for it before it uses a run.
  double shown_ms = -1;
  double close_ms = -1;
};

PreviewRun preview_once(const std::string& program, const std::string& script, Display* display) {
  int out[2];
  if (pipe(out) != 0) return {};
  const double start = monotonic_seconds();
  const pid_t pid = spawn({program, "preview", script}, out[1], true);
  // With the parent's write end closed, read returns 0 once the child has ended, so a child that
  // prints nothing cannot block the loop below.
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  // The line may come in pieces, so they are gathered until a newline, the end of the pipe or an
  // error.
  while (text.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  PreviewRun run;
  // The number after "shown " is taken as seconds on the monotonic clock, which all processes
  // share: start 100.0 and "shown 100.25" give 250 ms.
  if (text.rfind("shown ", 0) == 0) run.shown_ms = (std::stod(text.substr(6)) - start) * 1000;
  // The keyboard is taken once the first frame is up; then Esc ends it.
  usleep(300 * 1000);
  const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
  const double pressed = monotonic_seconds();
  XTestFakeKeyEvent(display, escape, True, CurrentTime);
  XTestFakeKeyEvent(display, escape, False, CurrentTime);
  // Sends the buffered key events and waits until the server has handled them; without it they
  // could stay in Xlib's buffer while the loop below waits.
  XSync(display, False);
  int status = 0;
  // Polling allows a time limit: 5,000 rounds of at least 1 ms each, so 5 s or a little more. The
  // sleep also limits how finely close_ms is measured.
  for (int i = 0; i < 5000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      run.close_ms = (monotonic_seconds() - pressed) * 1000;
      return run;
    }
    usleep(1000);
  }
  // A preview that ignored Esc is killed and reaped, and close_ms stays -1.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return run;
}

double check_once(const std::string& program, const std::string& script) {
  const int null = open("/dev/null", O_WRONLY);
  const double start = monotonic_seconds();
  const pid_t pid = spawn({program, "check", script}, null, false);
  close(null);
  int status = 0;
  waitpid(pid, &status, 0);
  return (monotonic_seconds() - start) * 1000;
}

// Sorts its own copy, so the caller's order is kept. Five values give index 2, the middle one; an
// even count would give the upper of the two middle ones. The list must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a preview_bench)\n");
    return 1;
  }
  const std::string program = std::string(TUMBLEWICK_BINARY_DIR) + "/tumblewick";
  const auto folder = std::filesystem::temp_directory_path() /
                      ("tumblewick-preview-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string script = (folder / "steps.json").string();
  write_script(script, DisplayWidth(display, DefaultScreen(display)),
               DisplayHeight(display, DefaultScreen(display)));

  std::vector<double> shown, closed, checked;
  for (int i = 0; i < 5; ++i) {
    const PreviewRun run = preview_once(program, script, display);
    if (run.shown_ms < 0 || run.close_ms < 0) {
      std::fprintf(stderr, "run %d: the preview was not shown or did not close on Esc\n", i);
      std::filesystem::remove_all(folder);
      return 1;
    }
    shown.push_back(run.shown_ms);
    closed.push_back(run.close_ms);
    checked.push_back(check_once(program, script));
  }
  std::filesystem::remove_all(folder);
  std::printf(
      "preview of 100,000 steps: first paint median %.1f ms (min %.1f, max %.1f); Esc to exit median %.1f ms\n",
      median(shown), *std::min_element(shown.begin(), shown.end()),
      *std::max_element(shown.begin(), shown.end()), median(closed));
  std::printf("check of 100,000 steps: median %.1f ms\n", median(checked));
  std::printf("BENCH|preview of 100,000 steps to its first paint, median|%.1f|ms|<|1000\n",
              median(shown));
  std::printf("BENCH|preview of 100,000 steps from Esc to its end, median|%.1f|ms|<|200\n",
              median(closed));
  std::printf("BENCH|check of 100,000 steps, whole run, median|%.1f|ms|<|1000\n", median(checked));
  XCloseDisplay(display);
  return 0;
}
