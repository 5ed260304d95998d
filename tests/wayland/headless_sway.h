#pragma once
// A private headless sway for the tests, and a native Wayland window on it
// that reports each press it gets.
//
// sway refuses to run as root: as root, the compositor runs as an
// unprivileged user of its own (made here when missing) through runuser,
// while the programs under test stay root and reach its sockets by path.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/compositor_user.h"
#include "support/poll.h"

extern char** environ;

namespace wayland_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using test::eventually;

// A child process in a process group of its own, with standard output and
// error in `log` (or /dev/null), killed with its group when this ends.
class Child {
public:
  Child(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& log,
        const fs::path& cwd = {}) {
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
      const int in = open("/dev/null", O_RDONLY);
      const int out = log.empty() ? open("/dev/null", O_WRONLY)
                                  : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    setpgid(pid_, pid_);
    group_ = pid_;
  }
  ~Child() {
    ::kill(-group_, SIGTERM);
    if (wait_exit(5s) < 0) {
      ::kill(-group_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    ::kill(-group_, SIGKILL);  // whatever of the group outlived its leader
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int number) { ::kill(pid_, number); }
  // runuser and dbus-run-session keep some signals to themselves.
  void signal_group(int number) { ::kill(-group_, number); }
  bool running() {
    if (pid_ <= 0) return false;
    return waitpid(pid_, &status_, WNOHANG) == 0 || (pid_ = 0, false);
  }
  // The exit status (128 + signal for a signal), or -1 when still running.
  int wait_exit(std::chrono::milliseconds timeout) {
    if (pid_ > 0) {
      eventually([&] { return !running(); }, timeout);
      if (pid_ > 0) return -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }

private:
  pid_t pid_ = 0;
  pid_t group_ = 0;
  int status_ = 0;
};

inline constexpr const char* sway_user = "tumblewick-sway";

// A headless sway with one output of each size ("1280x1024"), side by side
// from (0, 0) to the right, and `extra_config` in its configuration.
// `error()` says why it could not start; the tests fail with that text.
class HeadlessSway {
public:
  explicit HeadlessSway(const std::string& extra_config = {},
                        const std::vector<std::string>& outputs = {"1280x1024"}) {
    char pattern[] = "/tmp/tumblewick-sway-XXXXXX";
    if (!mkdtemp(pattern)) {
      error_ = "cannot make a runtime folder in /tmp";
      return;
    }
    dir_ = pattern;
    std::ofstream config(dir_ / "config");
    int left = 0;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      config << "output HEADLESS-" << i + 1 << " resolution " << outputs[i] << " position " << left
             << " 0\n";
      left += std::stoi(outputs[i]);  // the width, before the 'x'
    }
    config << "default_border none\n"
           << "xwayland disable\n"
           << extra_config;
    config.close();
    fs::permissions(dir_ / "config", fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
    // sway will not run as root.
    std::vector<std::string> argv = test::compositor_command(sway_user, " for sway", dir_.string(),
                                                             error_);
    if (argv.empty()) return;
    argv.push_back("WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs.size()));
    for (const char* word :
         {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
          "/usr/bin/dbus-run-session", "--", "/usr/bin/sway", "-c"})
      argv.push_back(word);
    argv.push_back((dir_ / "config").string());
    for (const char* tool : {"/usr/bin/sway", "/usr/bin/dbus-run-session"}) {
      if (access(tool, X_OK) != 0) {
        error_ = std::string(tool) + " is missing: run scripts/deps.sh";
        return;
      }
    }
    log_ = fs::path(pattern).parent_path() / (dir_.filename().string() + ".log");
    sway_ = std::make_unique<Child>(argv, std::vector<std::string>{}, log_);
    // Up once both sockets are there; a sway that ends first says why in its log.
    const bool up = eventually(
        [&] {
          if (!sway_->running()) return true;
          socket_.clear();
          ipc_.clear();
          std::error_code ec;
          for (const auto& entry : fs::directory_iterator(dir_, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
              socket_ = entry.path();
            if (name.rfind("sway-ipc.", 0) == 0) ipc_ = entry.path();
          }
          return !socket_.empty() && !ipc_.empty();
        },
        20s);
    if (!sway_->running() || !up) {
      error_ = std::string("headless sway did not start") + (up ? " (it ended)" : " within 20 s") +
               "; its log:\n" + slurp(log_);
      sway_.reset();
    }
  }
  ~HeadlessSway() {
    sway_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove(log_, ec);
  }

  const std::string& error() const { return error_; }
  // WAYLAND_DISPLAY, as a path, and SWAYSOCK.
  std::string wayland_display() const { return socket_.string(); }
  std::string swaysock() const { return ipc_.string(); }
  std::string log() const { return slurp(log_); }
  // Ends the compositor under its clients, as a crash of it would.
  void end() {
    if (!sway_) return;
    sway_->signal_group(SIGKILL);
    sway_->wait_exit(20s);
  }
  // The environment of a client of this compositor with no X display.
  std::vector<std::string> client_env(std::vector<std::string> added = {}) const {
    added.push_back("WAYLAND_DISPLAY=" + wayland_display());
    return test::environment_with(added, {"DISPLAY", "XDG_SESSION_TYPE", "TUMBLEWICK_INPUT_BACKEND",
                                          "SWAYSOCK", "QT_QPA_PLATFORM"});
  }

private:
  fs::path dir_;
  fs::path log_;
  fs::path socket_;
  fs::path ipc_;
  std::string error_;
  std::unique_ptr<Child> sway_;
};

struct Press {
  int x = 0;
  int y = 0;
  std::string button;
  std::string modifiers;
  friend bool operator==(const Press&, const Press&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Press& p) {
  return out << p.button << " " << p.modifiers << " at (" << p.x << ", " << p.y << ")";
}

// The presses that the native test window reported in `text`.
inline std::vector<Press> parse_presses(const std::string& text) {
  std::vector<Press> result;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    Press p;
    if (words >> word && word == "press" && words >> p.x >> p.y >> p.button >> p.modifiers)
      result.push_back(p);
  }
  return result;
}

// Every action type at the corners of a 1280x1024 output and inside it, as a
// script, with the presses the native window should report for it in order.
struct ActionsPlayed {
  std::string script;
  std::vector<Press> expected;
};

inline ActionsPlayed every_action_played() {
  struct Step {
    const char* action;
    int x, y;
    std::vector<Press> presses;
    bool at_pointer = false;
  };
  const Step steps[] = {
      {"Left Click", 700, 100, {{700, 100, "left", "none"}}},
      {"Right Click", 710, 120, {{710, 120, "right", "none"}}},
      {"Double Click", 0, 0, {{0, 0, "left", "none"}, {0, 0, "left", "none"}}},
      {"Shift Click", 1279, 1023, {{1279, 1023, "left", "shift"}}},
      {"Ctrl Click", 640, 512, {{640, 512, "left", "ctrl"}}},
      {"Alt Click", 3, 1000, {{3, 1000, "left", "alt"}}},
      {"Left Click", 5, 6, {{5, 6, "left", "none"}}},  // nothing left held from before
      // Steps at the pointer click where the step before left it, whatever
      // their own point (off every output here): the pointer never moves.
      {"Right Click", 90000, 90000, {{5, 6, "right", "none"}}, true},
      {"Shift Click", -7, 90000, {{5, 6, "left", "shift"}}, true},
      {"Double Click", 90000, -7, {{5, 6, "left", "none"}, {5, 6, "left", "none"}}, true},
  };
  ActionsPlayed played{"[", {}};
  for (const Step& s : steps) {
    if (played.script.size() > 1) played.script += ",\n";
    played.script += std::string(R"({"x": )") + std::to_string(s.x) + R"(, "y": )" +
                     std::to_string(s.y) + R"(, "action_type": ")" + s.action +
                     R"(", "delay_before_this_click": 0.05)" +
                     (s.at_pointer ? R"(, "at_pointer": true})" : "}");
    played.expected.insert(played.expected.end(), s.presses.begin(), s.presses.end());
  }
  played.script += "]";
  return played;
}

// The native test window, full screen on the compositor.
class NativeWindow {
public:
  NativeWindow(const HeadlessSway& sway, const fs::path& folder)
      : NativeWindow(sway.client_env({"QT_QPA_PLATFORM=wayland"}), folder) {}
  // On any compositor whose clients get `env`; with `every_screen`, one
  // window on each output.
  NativeWindow(const std::vector<std::string>& env, const fs::path& folder,
               bool every_screen = false)
      : NativeWindow(
            folder,
            [&](const std::vector<std::string>& argv, const fs::path& out) {
              return std::make_unique<Child>(argv, env, out);
            },
            every_screen) {}
  // Started by `start` (given the window's command line and the file its
  // output goes to), for compositors whose clients run as another user.
  using Starter =
      std::function<std::unique_ptr<Child>(const std::vector<std::string>&, const fs::path&)>;
  NativeWindow(const fs::path& folder, const Starter& start, bool every_screen = false)
      : out_(folder / "window.txt") {
    std::vector<std::string> argv{TUMBLEWICK_BINARY_DIR "/tests/native_press_window"};
    if (every_screen) argv.push_back("--every-screen");
    window_ = start(argv, out_);
    ready_ = eventually([&] { return slurp(out_).find("ready") != std::string::npos; }, 30s);
  }
  bool ready() const { return ready_; }
  std::string output() const { return slurp(out_); }
  std::vector<Press> presses() const { return parse_presses(output()); }
  bool wait_for_presses(std::size_t count, std::chrono::milliseconds timeout = 20s) const {
    return eventually([&] { return presses().size() >= count; }, timeout);
  }

private:
  fs::path out_;
  std::unique_ptr<Child> window_;
  bool ready_ = false;
};

}  // namespace wayland_test
