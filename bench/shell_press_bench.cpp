// What the GNOME Shell extension's reading of presses costs the Shell: on a
// headless GNOME Shell of its own, with Tumblewick's extension enabled, the
// Shell's CPU time while a client has asked for the presses against the same
// time with nobody asking, side by side in one run, under three kinds of
// input: none (the hand resting, as between the clicks of a recording),
// twenty clicks a second, and the pointer moving at 100 Hz, each measured
// twice on either side. The difference is the extension's share of one core.
//
//   build/bench/shell_press_bench [seconds]

#include <dirent.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../tests/gnome_shell/headless_shell.h"
#include "platform/gnome/shell_extension.h"

namespace {

// The parent and the command name of a process, from /proc/PID/stat.
bool read_stat(pid_t pid, pid_t& parent, std::string& name, double& cpu_seconds) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  name = text.substr(open + 1, close - open - 1);
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  // After the name: state, ppid, ... utime is the 12th, stime the 13th.
  if (fields.size() < 13) return false;
  parent = std::stoi(fields[1]);
  cpu_seconds = (std::stod(fields[11]) + std::stod(fields[12])) / sysconf(_SC_CLK_TCK);
  return true;
}

// The gnome-shell process among the descendants of `ancestor`.
pid_t shell_process(pid_t ancestor) {
  DIR* proc = opendir("/proc");
  pid_t found = 0;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    pid_t parent = 0;
    std::string name;
    double cpu = 0;
    if (!read_stat(pid, parent, name, cpu) || name != "gnome-shell") continue;
    for (pid_t up = parent; up > 1;) {
      if (up == ancestor) {
        found = pid;
        break;
      }
      std::string n;
      if (!read_stat(up, up, n, cpu)) break;
    }
  }
  closedir(proc);
  return found;
}

double cpu_of(pid_t pid) {
  pid_t parent = 0;
  std::string name;
  double cpu = 0;
  read_stat(pid, parent, name, cpu);
  return cpu;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  shell_test::HeadlessShell shell;
  if (!shell.error().empty()) {
    std::fprintf(stderr, "shell_press_bench: %s\n", shell.error().c_str());
    return 1;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", shell.bus_address().c_str(), 1);
  const pid_t pid = shell_process(shell.shell_pid());
  if (pid <= 0) {
    std::fprintf(stderr, "shell_press_bench: cannot find the gnome-shell process\n");
    return 1;
  }
  // The Shell settles after its start before any measurement.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  enum class Input { none, clicks, motion };
  // The input goes on this thread while the other one waits out the time.
  auto share = [&](bool asked, Input input) {
    std::unique_ptr<platform::Listener> presses;
    std::atomic<int> seen{0};
    if (asked)
      presses = platform::gnome::listen_shell_presses(
          {[&](int, int, platform::MouseButton, bool, double) {
             ++seen;
             return platform::Listen::go_on;
           },
           {},
           {}},
          std::make_shared<platform::wayland::ModifierHub>());
    const double before = cpu_of(pid);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    auto next = start;
    int sent = 0;
    for (int tick = 0; std::chrono::steady_clock::now() < end; ++tick) {
      if (input == Input::clicks && tick % 5 == 0) {
        shell.button(shell_test::btn_left, true);
        shell.button(shell_test::btn_left, false);
        sent += 2;
      } else if (input == Input::motion) {
        shell.move_by(tick % 2 ? 3 : -3, 0);
      }
      next += std::chrono::milliseconds(10);
      std::this_thread::sleep_until(next);
    }
    const double cpu = (cpu_of(pid) - before) / seconds * 100.0;
    if (asked && seen < sent)
      std::fprintf(stderr, "shell_press_bench: %d of %d presses and releases seen\n", seen.load(),
                   sent);
    return cpu;
  };
  const std::pair<Input, const char*> kinds[] = {
      {Input::none, "resting"}, {Input::clicks, "clicking"}, {Input::motion, "moving"}};
  for (const auto& [input, name] : kinds) {
    // In the order nobody, asked, asked, nobody: a Shell whose cost drifts
    // over the run weighs on both sides alike.
    const double first = share(false, input);
    const double asked = (share(true, input) + share(true, input)) / 2;
    const double idle = (first + share(false, input)) / 2;
    std::printf(
        "GNOME Shell's CPU with the hand %s: %.2f %% of a core with nobody asking, "
        "%.2f %% while a recording asks for presses (twice %.0f s each)\n",
        name, idle, asked, seconds);
    std::printf("BENCH|shell_extension_cpu_%s|%.2f|%% of a core|<|1\n", name, asked - idle);
  }
  return 0;
}
