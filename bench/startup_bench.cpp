// Start-up of the real program to its first painted window, and its idle
// resident memory. Run under an X server: xvfb-run -a ./startup_bench
// (it starts TUMBLEWICK_BINARY_DIR/tumblewick several times).

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Starts the program seven times, one after another, and takes three figures from each run: the
// time until it reports its window on stdout, its resident memory after a pause, and its CPU time
// once it has ended. The memory must be read while the process still lives, and the CPU time comes
// with the reaping, so each run goes in the order report, pause, memory, signal, wait. The medians
// and extremes are printed at the end.
double monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // Skips the six characters of "VmRSS:"; strtol passes over the blanks and stops before the
    // unit, so "VmRSS:   35840 kB" gives 35840.
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  // The process has gone, or its status has no such line.
  return -1;
}

struct Run {
  double startup_ms = -1;
  long rss_kib = -1;
  double cpu_ms = -1;  // user + system time over the whole run, idle included
};

Run run_once(const std::string& program) {
  int out[2];
  if (pipe(out) != 0) return {};
  const double start = monotonic_seconds();
  const pid_t pid = fork();
  if (pid == 0) {
    // Once stdout is the pipe, both original descriptors are closed, so the child holds the write
    // end only as its stdout.
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    setenv("TUMBLEWICK_REPORT_SHOWN", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Without this the read below would never see the end of the pipe if the child ended without
  // printing a line.
  close(out[1]);
  Run run;
  std::string text;
  char buffer[256];
  ssize_t n;
  while (text.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // The child's number must be seconds on the same monotonic clock as start. Any other first line
  // leaves startup_ms at -1, and main then stops.
  if (text.rfind("shown ", 0) == 0) run.startup_ms = (std::stod(text.substr(6)) - start) * 1000;
  usleep(1500 * 1000);  // idle
  run.rss_kib = resident_kib(pid);
  kill(pid, SIGTERM);
  rusage usage{};
  // Reaps this child and gives the usage of it alone; getrusage with RUSAGE_CHILDREN would add up
  // all the runs so far.
  wait4(pid, nullptr, 0, &usage);
  run.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  // Closed only after the child has ended, because a write to a pipe without a reader would raise
  // SIGPIPE in it.
  close(out[0]);
  return run;
}

}  // namespace

int main() {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a %s)\n", "startup_bench");
    return 1;
  }
  const std::string program = std::string(TUMBLEWICK_BINARY_DIR) + "/tumblewick";
  // The working directory is the resource directory: start where the icon is.
  if (chdir(TUMBLEWICK_BINARY_DIR) != 0) return 1;
  std::vector<double> times;
  std::vector<long> rss;
  std::vector<double> cpu;
  for (int i = 0; i < 7; ++i) {
    const Run run = run_once(program);
    if (run.startup_ms < 0) {
      std::fprintf(stderr, "run %d: the window was never reported shown\n", i);
      return 1;
    }
    times.push_back(run.startup_ms);
    rss.push_back(run.rss_kib);
    cpu.push_back(run.cpu_ms);
  }
  // Each list is sorted by itself, so the medians at index 3 of 7 may come from different runs.
  std::sort(cpu.begin(), cpu.end());
  std::sort(times.begin(), times.end());
  std::sort(rss.begin(), rss.end());
  std::printf(
      "start-up to first painted window: median %.1f ms, min %.1f, max %.1f (target < 100 ms)\n",
      times[times.size() / 2], times.front(), times.back());
  std::printf("CPU time of a whole run (start-up, then 1.5 s idle): median %.1f ms\n",
              cpu[cpu.size() / 2]);
  // The figures are in KiB, so dividing by 1024 gives MiB: 35840 becomes 35.0.
  std::printf("idle resident memory (VmRSS): median %.1f MiB, max %.1f MiB (target < 40 MiB)\n",
              rss[rss.size() / 2] / 1024.0, rss.back() / 1024.0);
  std::printf("BENCH|start-up to the window shown, median|%.1f|ms|<|100\n",
              times[times.size() / 2]);
  std::printf("BENCH|idle window resident memory, median|%.1f|MiB|<|40\n",
              rss[rss.size() / 2] / 1024.0);
  return 0;
}
