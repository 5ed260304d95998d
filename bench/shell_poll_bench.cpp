// What the GNOME Shell extension's polling costs while a recording runs: on
// a headless GNOME Shell of its own, with Tumblewick's extension enabled,
// the Shell's CPU time over 10 s while a client has asked for the presses,
// against 10 s with nobody asking, side by side in one run, with the hand
// resting on the mouse, as between the clicks of a recording (the poll then
// sleeps until input comes). The difference is the poll's share of one core.
// While input flows the poll runs every 5 ms; its share then is lost in what
// the headless Shell spends on drawing each motion, so it is not a figure
// here.
//
//   build/bench/shell_poll_bench [seconds]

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
    std::fprintf(stderr, "shell_poll_bench: %s\n", shell.error().c_str());
    return 1;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", shell.bus_address().c_str(), 1);
  const pid_t pid = shell_process(shell.shell_pid());
  if (pid <= 0) {
    std::fprintf(stderr, "shell_poll_bench: cannot find the gnome-shell process\n");
    return 1;
  }
  // The Shell settles after its start before either measurement.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  auto share = [&](bool asked) {
    std::unique_ptr<platform::Listener> presses;
    if (asked)
      presses = platform::gnome::listen_shell_presses(
          {[](int, int, platform::MouseButton, bool, double) { return platform::Listen::go_on; },
           {},
           {}},
          std::make_shared<platform::wayland::ModifierHub>());
    const double before = cpu_of(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return (cpu_of(pid) - before) / seconds * 100.0;
  };
  const double idle = share(false);
  const double polling = share(true);
  std::printf(
      "GNOME Shell's CPU with the hand resting: %.2f %% of a core with nobody asking, "
      "%.2f %% while a recording asks for presses (%.0f s each)\n",
      idle, polling, seconds);
  std::printf("BENCH|shell_extension_poll_cpu|%.2f|%% of a core|<|1\n", polling - idle);
  return 0;
}
