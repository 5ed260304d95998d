// No stuck keys on Wayland: a process holds Shift through the virtual keyboard
// and leaves in one of the ways a process can; the next click that reaches the
// native window comes without Shift.
//
// The holder is this same test program, started with TUMBLEWICK_TEST_HOLDER
// set; it does its part before main() and never reaches the tests.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>

#include "headless_sway.h"
#include "platform/input.h"
#include "support/work_folder.h"

namespace {

using namespace wayland_test;

// The holder's backend lives as long as the process: it leaves through exit()
// or abort() on purpose, and a leak checker must see the backend as reachable.
platform::InputBackend* holder_backend = nullptr;

// The guard that the injector forked at its first key, found by its parent
// and name (it names itself once it runs), and killed.
void end_release_guard() {
  const std::string parent = ") S " + std::to_string(getpid()) + " ";
  const bool ended = test::eventually(
      [&] {
        for (const auto& entry : fs::directory_iterator("/proc")) {
          std::ifstream in(entry.path() / "stat");
          std::string stat;
          std::getline(in, stat);
          const auto close = stat.rfind(')');
          if (stat.find("(tumblewick-grd)") == std::string::npos || close == std::string::npos ||
              stat.compare(close, parent.size(), parent) != 0)
            continue;
          const pid_t guard = std::stoi(entry.path().filename());
          kill(guard, SIGKILL);
          waitpid(guard, nullptr, 0);
          return true;
        }
        return false;
      },
      5s);
  if (!ended) _exit(102);  // no guard: the row would prove nothing about it
}

[[noreturn]] void hold_shift_then(const std::string& how) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  holder_backend = platform::make_input_backend().release();
  auto* backend = holder_backend;
  if (!backend->wayland_native()) _exit(99);
  backend->injector().key_down(platform::ModifierKey::shift);
  if (how == "unguarded") end_release_guard();
  // A click with Shift held shows the key is down before the process goes.
  backend->injector().click(100, 100, platform::left_button);
  std::printf("held\n");
  std::fflush(stdout);
  if (how == "exit") std::exit(3);
  if (how == "abort") std::abort();
  for (;;) pause();  // until the parent's signal
}

const bool holder_mode = [] {
  if (const char* how = std::getenv("TUMBLEWICK_TEST_HOLDER")) hold_shift_then(how);
  return false;
}();

TEST(NoStuckKeysOnWayland, ShiftHeldByAProcessIsUpAfterItEnds) {
  HeadlessSway sway;
  ASSERT_TRUE(sway.error().empty()) << sway.error();
  test::WorkFolder work("tumblewick-wayland-keys", test::WorkFolder::Enter::no);
  const fs::path& folder = work.path();
  NativeWindow window(sway, folder);
  ASSERT_TRUE(window.ready()) << window.output() << sway.log();
  auto clicker = [&] {
    setenv("WAYLAND_DISPLAY", sway.wayland_display().c_str(), 1);
    auto backend = platform::make_input_backend();
    unsetenv("WAYLAND_DISPLAY");
    return backend;
  }();
  ASSERT_TRUE(clicker->wayland_native()) << clicker->unavailable_reason();
  // The headless seat has no keyboard of its own: the clicker's stays for the
  // whole test, so that the window keeps one through each holder's end, and a
  // first click lets the window take it up.
  clicker->injector().key_down(platform::ModifierKey::ctrl);
  clicker->injector().key_up(platform::ModifierKey::ctrl);
  clicker->injector().click(300, 300, platform::left_button);
  ASSERT_TRUE(window.wait_for_presses(1)) << window.output();

  struct Case {
    const char* how;
    int signal_sent;  // 0: the holder ends by itself
    int status;       // as Child::wait_exit gives it
  };
  const Case cases[] = {
      {"signal", SIGTERM, 128 + SIGTERM},
      {"signal", SIGINT, 128 + SIGINT},
      {"signal", SIGHUP, 128 + SIGHUP},
      {"abort", 0, 128 + SIGABRT},
      {"exit", 0, 3},
      // No handler sees a kill: the injector's guard lets go.
      {"signal", SIGKILL, 128 + SIGKILL},
      // The check can fail: without the guard a kill leaves Shift down in the
      // seat (sway keeps the modifiers of a keyboard that has gone).
      {"unguarded", SIGKILL, 128 + SIGKILL},
  };
  std::size_t presses = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.signal_sent));
    const fs::path log = folder / "holder.txt";
    Child holder({"/proc/self/exe"},
                 sway.client_env({std::string("TUMBLEWICK_TEST_HOLDER=") + c.how}), log);
    ASSERT_TRUE(window.wait_for_presses(++presses)) << slurp(log) << window.output();
    EXPECT_EQ(window.presses().back(), (Press{100, 100, "left", "shift"}));
    ASSERT_TRUE(eventually([&] { return slurp(log).find("held") != std::string::npos; }, 20s));
    if (c.signal_sent) holder.signal(c.signal_sent);
    EXPECT_EQ(holder.wait_exit(10s), c.status) << slurp(log);
    const auto click = [&] {
      clicker->injector().click(200, 210, platform::left_button);
      return window.wait_for_presses(++presses);
    };
    if (std::string(c.how) == "unguarded") {
      ASSERT_TRUE(click()) << window.output();
      EXPECT_EQ(window.presses().back(), (Press{200, 210, "left", "shift"}));
      continue;
    }
    // The guard lets go once it sees the holder's end, in its own time.
    EXPECT_TRUE(
        eventually([&] { return click() && window.presses().back().modifiers == "none"; }, 10s))
        << window.output();
    EXPECT_EQ(window.presses().back(), (Press{200, 210, "left", "none"}));
  }
  if (::testing::Test::HasFailure()) work.keep();  // for a look
}

}  // namespace
