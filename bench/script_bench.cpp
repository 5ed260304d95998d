// Reads and writes a 100,000-step script, in memory and through a file, and
// prints the best and median milliseconds of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "steps/file_io.h"
#include "steps/json_read.h"
#include "steps/json_write.h"
#include "steps/script_file.h"

namespace {

// Builds one script and its JSON text in memory, then passes each operation on them to a common
// timing function that repeats it and reports CPU and wall time. The operations share a few
// variables of main, which the untimed step between runs empties or refills. The file operations
// come last and depend on their order: saving leaves the file that loading reads.
constexpr int STEPS = 100'000;
constexpr int RUNS = 9;

// Uses no random numbers, so every run of the bench handles the same script.
steps::StepList make_script() {
  steps::StepList list;
  list.reserve(STEPS);
  for (int i = 0; i < STEPS; ++i) {
    auto step = std::make_shared<steps::ClickStep>();
    step->set("x", 100 + i % 1800);
    step->set("y", 50 + (i * 7) % 1000);
    step->set("button", "Button.left");
    step->set("action_type", std::string(steps::ACTION_TYPES[static_cast<std::size_t>(i) % 7]));
    step->set("delay_before_this_click", 0.01 * (i % 500) + 0.25);
    // Every tenth step also gets an area, unrelated to its click: i = 1810 clicks at (110, 720),
    // while its area goes from (10, 810) to (50, 840).
    if (i % 10 == 0) {
      steps::Object area;
      area.set("x0", i % 1800);
      area.set("y0", i % 1000);
      area.set("x1", i % 1800 + 40);
      area.set("y1", i % 1000 + 30);
      step->set("area", std::move(area));
    }
    list.push_back(std::move(step));
  }
  return list;
}

// CPU time of this thread, so that other programs on a busy machine do not
// count; the wall time is printed beside it.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// `after` runs untimed after each run. Gives the median CPU time.
double measure(
    const char* what, const std::function<void()>& run,
    const std::function<void()>& after = [] {}) {
  std::vector<double> cpu;
  std::vector<double> wall;
  for (int i = 0; i < RUNS; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // The CPU clock is read inside the span of the wall clock, at both ends.
    const double cpu_start = cpu_ms();
    run();
    cpu.push_back(cpu_ms() - cpu_start);
    wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    after();
  }
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());
  std::printf("%-40s cpu best %7.2f ms, median %7.2f ms   wall median %7.2f ms\n", what,
              cpu.front(), cpu[cpu.size() / 2], wall[wall.size() / 2]);
  // With 9 runs this is index 4, the true middle.
  return cpu[cpu.size() / 2];
}

}  // namespace

int main() {
  const steps::StepList script = make_script();
  const std::string text = steps::write_script(script);
  std::printf("%d steps, %.1f MB of script text\n", STEPS, static_cast<double>(text.size()) / 1e6);

  // Collects a result from several of the timed calls so that their work counts as used; it also
  // decides the exit code at the end.
  std::size_t sink = 0;
  const double serialise = measure("serialise (in memory)",
                                   [&] { sink += steps::write_script(script).size(); });
  // What was parsed is freed after each run, untimed; freeing is timed on
  // its own.
  std::optional<steps::ParseResult> parsed;
  measure(
      "parse to values (in memory)", [&] { parsed = steps::read_json(text); },
      [&] { parsed.reset(); });
  // The first timed run needs something to free; after that the untimed step parses anew each
  // time. It does so after the last run too, hence the reset below.
  parsed = steps::read_json(text);
  measure(
      "free the parsed values", [&] { parsed.reset(); }, [&] { parsed = steps::read_json(text); });
  parsed.reset();
  steps::StepListPtr list;
  const double parse = measure(
      "parse to a step list (in memory)",
      [&] { list = *steps::steps_from_json(std::move(steps::read_json(text).value)); },
      [&] { list.reset(); });

  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     "tumblewick-bench.json";
  // CPU time leaves out the waiting for the disk, which shows only in the wall time.
  const double save = measure("serialise and save to a file", [&] {
    sink += steps::detail::replace_file(file.string(), steps::write_script(script)).ok;
  });
  const double load = measure("read a file and parse", [&] {
    // The buffer and the parsed values are local to the run, so allocating and freeing them is
    // part of this figure, unlike in the parse to values above.
    std::string bytes;
    steps::detail::read_file(file.string(), bytes, steps::MAX_SCRIPT_BYTES);
    sink += steps::read_json(bytes).ok;
  });
  std::filesystem::remove(file);
  std::printf("BENCH|parse 100,000 steps to a step list, CPU|%.2f|ms|<|20\n", parse);
  std::printf("BENCH|serialise 100,000 steps, CPU|%.2f|ms|<|40\n", serialise);
  std::printf("BENCH|load: read and parse 100,000 steps, CPU|%.2f|ms|<|20\n", load);
  std::printf("BENCH|save: serialise and write 100,000 steps, CPU|%.2f|ms|<|40\n", save);
  // Gives exit code 0 when the sum is not zero.
  return sink == 0;
}
