// `tumblewick check` of a 600,000-step script beside Python's json.load of
// the same file, in one run on the same machine: the wall time and the peak
// memory of each, and their ratios.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "steps/file_io.h"
#include "steps/json_write.h"

extern char** environ;

namespace {

constexpr int STEPS = 600'000;
constexpr int RUNS = 3;

// Steps as a recording makes them, every tenth an area, all on a 1280x1024
// screen so that check finds nothing to say about them.
steps::StepList make_script() {
  steps::StepList list;
  list.reserve(STEPS);
  for (int i = 0; i < STEPS; ++i) {
    auto step = std::make_shared<steps::ClickStep>();
    step->set("x", 100 + i % 1100);
    step->set("y", 50 + (i * 7) % 900);
    step->set("button", "Button.left");
    step->set("action_type", std::string(steps::ACTION_TYPES[static_cast<std::size_t>(i) % 7]));
    step->set("delay_before_this_click", 0.01 * (i % 500) + 0.25);
    if (i % 10 == 0) {
      steps::Object area;
      area.set("x0", i % 1100);
      area.set("y0", i % 900);
      area.set("x1", i % 1100 + 40);
      area.set("y1", i % 900 + 30);
      step->set("area", std::move(area));
    }
    list.push_back(std::move(step));
  }
  return list;
}

struct Measure {
  double seconds = 0;
  double peak_mb = 0;
  int status = -1;
};

// One run of a program with its output thrown away: its wall time and its
// peak resident memory, as the kernel counted it.
Measure run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Measure m;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return m;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tumblewick-check-bench-" + std::to_string(getpid()) +
                                      ".json");
  // The file is made by a child of its own: a program started later would
  // otherwise count the memory that making it took as its own peak (the
  // kernel hands a new program the resident size of the one it replaces).
  const pid_t maker = fork();
  if (maker < 0) return 1;
  if (maker == 0) {
    const std::string text = steps::write_script(make_script());
    if (!steps::detail::replace_file(file.string(), text).ok) _exit(1);
    std::printf("%d steps, %.1f MB of script text\n", STEPS,
                static_cast<double>(text.size()) / 1e6);
    std::fflush(stdout);
    _exit(0);
  }
  int made = 0;
  if (waitpid(maker, &made, 0) != maker || !WIFEXITED(made) || WEXITSTATUS(made) != 0) {
    std::printf("cannot write %s\n", file.c_str());
    return 1;
  }

  const std::string program = TUMBLEWICK_BINARY_DIR "/tumblewick";
  const std::string python_load = "import json; json.load(open('" + file.string() + "'))";
  std::vector<double> ours_s, ours_mb, python_s, python_mb;
  bool failed = false;
  // Taken in turns, so that a busy moment of the machine falls on both.
  for (int i = 0; i < RUNS; ++i) {
    const Measure ours = run({program, "check", file.string()});
    const Measure python = run({"python3", "-c", python_load});
    if (ours.status != 0 || python.status != 0) {
      std::printf("a run failed: tumblewick check %d, python3 %d\n", ours.status, python.status);
      failed = true;
      break;
    }
    ours_s.push_back(ours.seconds);
    ours_mb.push_back(ours.peak_mb);
    python_s.push_back(python.seconds);
    python_mb.push_back(python.peak_mb);
  }
  std::filesystem::remove(file);
  if (failed) return 1;

  const double time_ratio = median(ours_s) / median(python_s);
  const double memory_ratio = median(ours_mb) / median(python_mb);
  std::printf(
      "tumblewick check: %.2f s, %.0f MB peak; python3 json.load: %.2f s, %.0f MB peak "
      "(medians of %d runs)\n",
      median(ours_s), median(ours_mb), median(python_s), median(python_mb), RUNS);
  std::printf("BENCH|check 600,000 steps, wall time|%.2f|s|<=|%.2f\n", median(ours_s),
              0.5 * median(python_s));
  std::printf("BENCH|check 600,000 steps, peak memory|%.0f|MB|<=|%.0f\n", median(ours_mb),
              0.7 * median(python_mb));
  std::printf("BENCH|check 600,000 steps, wall time / json.load's|%.2f|x|<=|0.5\n", time_ratio);
  std::printf("BENCH|check 600,000 steps, peak memory / json.load's|%.2f|x|<=|0.7\n", memory_ratio);
  return 0;
}
