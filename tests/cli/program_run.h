#pragma once
// The real program run from a test in a folder of its own, and an observer
// of what reaches the display: presses and Shift, as the user's desktop sees
// them.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/input.h"
#include "support/poll.h"

extern char** environ;

namespace cli_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline const std::string program = TUMBLEWICK_BINARY_DIR "/tumblewick";

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A run of the program in its own folder, with standard output and error kept
// in files there.
class ProgramRun {
public:
  // `extra_env` entries ("NAME=value") replace or join the test's environment.
  // `launcher` runs the program (setpriv, to run it as another user), and
  // must exec it in its own place so that pid() stays the program's.
  ProgramRun(const fs::path& folder, std::vector<std::string> args, bool with_display = true,
             std::vector<std::string> extra_env = {}, std::vector<std::string> launcher = {})
      : folder_(folder) {
    args.insert(args.begin(), program);
    args.insert(args.begin(), launcher.begin(), launcher.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!with_display && entry.rfind("DISPLAY=", 0) == 0) continue;
      bool replaced = false;
      for (const auto& extra : extra_env)
        replaced = replaced || entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0;
      if (replaced) continue;
      env_text.push_back(entry);
    }
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = (folder / "stdout.txt").string();
    const std::string err = (folder / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int rc = posix_spawn(&pid_, args.front().c_str(), &actions, nullptr, argv.data(),
                               env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program);
  }
  ~ProgramRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status, or -1 when it has not ended within the timeout.
  int wait(std::chrono::seconds timeout = 30s) {
    int status = 0;
    const bool ended = test::eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
                                        timeout);
    if (!ended) return -1;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void signal(int number) { kill(pid_, number); }
  pid_t pid() const { return pid_; }
  std::string out() const { return slurp(folder_ / "stdout.txt"); }
  std::string err() const { return slurp(folder_ / "stderr.txt"); }
  // Waits until standard output holds `text`.
  bool wait_for_out(const std::string& text, std::chrono::seconds timeout = 20s) {
    return test::eventually([&] { return out().find(text) != std::string::npos; }, timeout);
  }
  // Waits until standard error holds `text`.
  bool wait_for_err(const std::string& text, std::chrono::seconds timeout = 20s) {
    return test::eventually([&] { return err().find(text) != std::string::npos; }, timeout);
  }

private:
  fs::path folder_;
  pid_t pid_ = 0;
};

struct Press {
  int x, y, button;
};

// Watches presses and Shift on the display, as the user's desktop sees them.
class Observer {
public:
  Observer() : backend_(platform::make_input_backend()) {
    mouse_ = backend_->listen_mouse(
        {[this](int x, int y, platform::MouseButton b, bool pressed, double) {
           std::lock_guard lock(mutex_);
           if (pressed) {
             presses_.push_back({x, y, b.number});
             events_.push_back("press");
           }
           return platform::Listen::go_on;
         },
         {}});
    keys_ = backend_->listen_keys({[this](platform::Key k) {
                                     std::lock_guard lock(mutex_);
                                     if (k == platform::Key::shift_l || k == platform::Key::shift_r)
                                       events_.push_back("shift down");
                                     return platform::Listen::go_on;
                                   },
                                   [this](platform::Key k) {
                                     std::lock_guard lock(mutex_);
                                     if (k == platform::Key::shift_l || k == platform::Key::shift_r)
                                       events_.push_back("shift up");
                                     return platform::Listen::go_on;
                                   }});
  }
  std::vector<Press> presses() {
    std::lock_guard lock(mutex_);
    return presses_;
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool wait_for_presses(std::size_t count, std::chrono::seconds timeout) {
    return test::eventually([&] { return presses().size() >= count; }, timeout);
  }

private:
  std::unique_ptr<platform::InputBackend> backend_;
  std::unique_ptr<platform::Listener> mouse_;
  std::unique_ptr<platform::Listener> keys_;
  std::mutex mutex_;
  std::vector<Press> presses_;
  std::vector<std::string> events_;
};

}  // namespace cli_test
