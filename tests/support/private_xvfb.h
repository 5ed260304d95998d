#pragma once
// A private Xvfb for a test or a suite: started on a free display number,
// with -noreset so that a key left down by a client that has gone is still
// down when the test looks, and made the process's DISPLAY while it runs.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"

namespace test {

class PrivateXvfb {
public:
  explicit PrivateXvfb(const std::vector<std::string>& extra_args = {}) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The write end must stay open across exec: Xvfb writes to it by number.
    fcntl(fds[1], F_SETFD, 0);
    std::vector<std::string> args = {"Xvfb",     "-displayfd", std::to_string(fds[1]),
                                     "-noreset", "-nolisten",  "tcp",
                                     "-screen",  "0",          "1280x1024x24"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    try {
      pid_ = spawn(args, environment_with({}));
    } catch (...) {
      close(fds[0]);
      close(fds[1]);
      throw;
    }
    close(fds[1]);
    // Xvfb writes its display number once it takes connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      waitpid(pid_, nullptr, 0);
      throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) old_display_ = old;
    setenv("DISPLAY", display_.c_str(), 1);
  }

  ~PrivateXvfb() {
    if (old_display_)
      setenv("DISPLAY", old_display_->c_str(), 1);
    else
      unsetenv("DISPLAY");
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  PrivateXvfb(const PrivateXvfb&) = delete;
  PrivateXvfb& operator=(const PrivateXvfb&) = delete;

  const std::string& display() const { return display_; }

private:
  pid_t pid_ = 0;
  std::string display_;
  std::optional<std::string> old_display_;
};

}  // namespace test
