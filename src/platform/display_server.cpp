#include "platform/display_server.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

std::atomic<DisplayLostHook> lost_hook{nullptr};
std::atomic<bool> ending{false};
thread_local bool this_thread_ends = false;

}  // namespace

void set_display_lost_hook(DisplayLostHook hook) { lost_hook = hook; }

void end_for_lost_display(const std::string& display_name) {
  // The hook itself met the loss again (a call to the display after all):
  // what it had to do is as done as it will be.
  if (this_thread_ends) ::_exit(1);
  if (ending.exchange(true)) {
    // Another thread is ending the process; returning would let this one's
    // caller (Xlib, the toolkit) call exit() under it.
    while (true) ::pause();
  }
  this_thread_ends = true;
  if (const DisplayLostHook hook = lost_hook.load()) hook();
  const std::string line = "tumblewick: lost the display " + display_name + "\n";
  std::fflush(stdout);
  std::fflush(stderr);
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

}  // namespace platform
