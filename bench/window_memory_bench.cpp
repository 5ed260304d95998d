// What a large script costs the window: 600,000 steps loaded three times in
// the real window (a fresh file each time, as a user loads one after
// another), its resident memory after each load against the peak of
// `tumblewick check` of the same file; then an undo of a delete of all of
// them, which puts the very list back and copies no step.
//
//   build-bench/bench/window_memory_bench

#include <sys/resource.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/step_history.h"
#include "e2e/e2e_session.h"
#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "platform/thread_ui.h"
#include "steps/script_file.h"
#include "steps/step_list.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t step_total = 600000;

void write_script(const fs::path& path, int first_x) {
  std::ofstream out(path);
  out << "[\n";
  for (std::size_t i = 0; i < step_total; ++i)
    out << "  {\"x\": " << (i == 0 ? first_x : static_cast<int>(i % 1000))
        << ", \"y\": 20, \"button\": \"Button.left\", \"action_type\": \"Left Click\", "
           "\"delay_before_this_click\": 0.5}"
        << (i + 1 < step_total ? ",\n" : "\n");
  out << "]\n";
}

// Resident memory of a process, in MiB, from /proc.
double rss_mib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

// The peak resident memory of `tumblewick check FILE`, in MiB.
double check_peak_mib(const fs::path& script) {
  const pid_t pid = test::spawn(
      {std::string(TUMBLEWICK_BINARY_DIR) + "/tumblewick", "check", script.string()},
      test::environment_with({}), script.parent_path().string());
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 0.0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void window_loads(const fs::path& folder) {
  test::PrivateXvfb xvfb;
  e2e::X11Client client{xvfb.display()};
  e2e::Program window{xvfb.display()};
  e2e::wait_for_main_window(client);
  double after[3] = {};
  for (int load = 0; load < 3; ++load) {
    const fs::path script = folder / ("large_" + std::to_string(load) + ".json");
    write_script(script, 7 + load);
    e2e::open_in_window(xvfb.display(), window, script);
    // Whatever the load let go of has gone back by the time the status shows.
    after[load] = rss_mib(window.pid());
    if (load == 0) {
      const double peak = check_peak_mib(script);
      std::printf("600,000 steps: window RSS %.1f MiB after the load, check's peak %.1f MiB\n",
                  after[0], peak);
      std::printf(
          "BENCH|window RSS after loading 600,000 steps over check's peak|%.2f|ratio|<=|2\n",
          peak > 0 ? after[0] / peak : 1e9);
    }
  }
  std::printf("RSS after the loads: %.1f, %.1f, %.1f MiB\n", after[0], after[1], after[2]);
  std::printf("BENCH|window RSS, second load over the first|%.3f|ratio|<=|1.1\n",
              after[1] / after[0]);
  std::printf("BENCH|window RSS, third load over the first|%.3f|ratio|<=|1.1\n",
              after[2] / after[0]);
}

void undo_of_delete_all(int argc, char** argv, const fs::path& folder) {
  QCoreApplication application(argc, argv);
  platform::ThreadUi ui;
  platform::fake::FakeWindow window{ui};
  platform::services() = {&ui, &window, nullptr, nullptr, nullptr};
  const fs::path old_dir = fs::current_path();
  fs::current_path(folder);  // the undo writes the working script
  const auto read = steps::read_script_file((folder / "large_0.json").string());
  if (!read.ok()) {
    std::printf("undo: the script did not read: %s\n", read.reason.c_str());
    return;
  }
  steps::replace_list(read.steps);
  const steps::StepListPtr all = steps::current_list();
  const steps::StepPtr first = all->front();
  {
    app::StepHistory history;
    steps::replace_list(std::make_shared<steps::StepList>());  // every step deleted
    const double before = rss_mib(getpid());
    const auto start = std::chrono::steady_clock::now();
    history.undo();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double grown = rss_mib(getpid()) - before;
    const bool same = steps::current_list() == all && steps::current_list()->front() == first;
    std::printf(
        "undo of a delete of 600,000 steps: %.1f ms (with the working script's write), RSS "
        "%+.1f MiB, the same steps back: %s\n",
        ms, grown, same ? "yes" : "no");
    // A copy of the steps would add about their size again (hundreds of MiB).
    std::printf("BENCH|undo of a delete of 600,000 steps, RSS added|%.1f|MiB|<|16\n", grown);
    std::printf("BENCH|undo of a delete of 600,000 steps gives back the same steps|%d|bool|>=|1\n",
                same ? 1 : 0);
  }
  steps::replace_list(std::make_shared<steps::StepList>());
  fs::current_path(old_dir);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = fs::temp_directory_path() /
                          ("window_memory_bench." + std::to_string(getpid()));
  fs::create_directories(folder);
  window_loads(folder);
  undo_of_delete_all(argc, argv, folder);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
