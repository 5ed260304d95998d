// No stuck keys: a child process holds a modifier down through the injector and
// then leaves in one of the ways a process can; the key must be up afterwards,
// let go by the process's own handlers, or after a kill by the injector's guard.
//
// The child is this same test program, started with TUMBLEWICK_TEST_HOLDER set;
// it does its part before main() and never reaches the tests.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/input.h"
#include "support/poll.h"
#include "support/private_xvfb.h"
#include "support/x11_client.h"

using namespace std::chrono_literals;

namespace {

// The guard that the injector forked at its first press, found by its parent
// and name, or 0.
pid_t release_guard() {
  const std::string parent = ") S " + std::to_string(getpid()) + " ";
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    if (stat.find("(tumblewick-grd)") == std::string::npos || close == std::string::npos) continue;
    if (stat.compare(close, parent.size(), parent) == 0) return std::stoi(entry.path().filename());
  }
  return 0;
}

// Kills the guard; it names itself only once it runs.
void end_release_guard() {
  pid_t guard = 0;
  if (!test::eventually([&] { return (guard = release_guard()) > 0; }, 5s))
    _exit(102);  // no guard: the control would prove nothing about it
  kill(guard, SIGKILL);
  waitpid(guard, nullptr, 0);
}

// The holder's backend stays reachable from here, so that the leak checker
// does not count it when the holder ends without letting go of it, as it
// means to; volatile, since a store that nothing reads would be dropped.
platform::InputBackend* volatile held_backend = nullptr;

[[noreturn]] void hold_shift_then(const std::string& how) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  // A program's own handler, there before the backend, still runs after the release.
  if (how == "chained") std::signal(SIGTERM, [](int) { _exit(7); });
  auto* backend = held_backend = platform::make_input_backend().release();
  if (how == "unguarded") platform::uninstall_key_release_on_signals();
  backend->injector().key_down(platform::ModifierKey::shift);
  // The injector's guard process, which outlives the holder to let go of the
  // key, goes first unless it is what the row is about: the handlers are
  // left to release it.
  if (how != "guarded") end_release_guard();
  const char held[] = "held\n";
  if (write(1, held, sizeof held - 1) < 0) _exit(100);
  char go;
  if (read(0, &go, 1) != 1) _exit(101);  // the parent has seen the key down
  if (how == "exit") std::exit(3);
  if (how == "abort") std::abort();
  if (how == "fault") *static_cast<volatile int*>(nullptr) = 1;
  for (;;) pause();  // until the parent's signal
}

const bool child_mode = [] {
  if (const char* how = std::getenv("TUMBLEWICK_TEST_HOLDER")) hold_shift_then(how);
  return false;
}();

struct Child {
  pid_t pid = 0;
  int output = -1;
  int input = -1;
};

Child start_holder(const std::string& how) {
  int fds[2], in[2];
  if (pipe(fds) != 0 || pipe(in) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TUMBLEWICK_TEST_HOLDER=", 23) != 0) env_strings.push_back(*e);
  env_strings.push_back("TUMBLEWICK_TEST_HOLDER=" + how);
  std::vector<char*> env;
  for (auto& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  char program[] = "/proc/self/exe";
  char* argv[] = {program, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  Child child;
  int rc = posix_spawn(&child.pid, program, &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  close(in[0]);
  if (rc != 0) throw std::runtime_error("cannot start the holder");
  child.output = fds[0];
  child.input = in[1];
  return child;
}

// Waits until the child holds Shift; returns whether the server shows it down.
// Then lets the child go on to its end.
bool held_then_go(Child& child, test::X11Client& client) {
  char seen[5] = {};
  bool held = read(child.output, seen, 5) == 5 && client.is_down(XK_Shift_L);
  close(child.output);
  [[maybe_unused]] auto n = write(child.input, "g", 1);
  close(child.input);
  return held;
}

// The server reads a dead client's last requests in its own time.
bool comes_up(test::X11Client& client, KeySym sym) {
  return test::eventually([&] { return !client.is_down(sym); }, 3s);
}

class NoStuckKeys : public ::testing::Test {
protected:
  static void SetUpTestSuite() { xvfb_ = new test::PrivateXvfb(); }
  static void TearDownTestSuite() { delete xvfb_; }
  static inline test::PrivateXvfb* xvfb_ = nullptr;
};

TEST_F(NoStuckKeys, ShiftHeldByAProcessIsUpAfterItEnds) {
  struct Case {
    const char* how;
    int signal_sent;  // 0: the child ends by itself
    int ended_by;     // the signal that ended it, or 0
    int exit_status;  // when it exited
  };
  const Case cases[] = {
      {"signal", SIGTERM, SIGTERM, 0},
      {"signal", SIGINT, SIGINT, 0},
      {"signal", SIGHUP, SIGHUP, 0},
      {"abort", 0, SIGABRT, 0},
      {"fault", 0, SIGSEGV, 0},
      {"exit", 0, 0, 3},
      {"chained", SIGTERM, 0, 7},
      // No handler runs after SIGKILL: the guard lets go.
      {"guarded", SIGKILL, SIGKILL, 0},
  };
  test::X11Client client;
  for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer takes the fault for itself and ends the process its own way.
    if (std::string(c.how) == "fault") continue;
#endif
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.signal_sent));
    Child child = start_holder(c.how);
    EXPECT_TRUE(held_then_go(child, client));
    if (c.signal_sent) kill(child.pid, c.signal_sent);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    // The status still tells how the process ended.
    if (c.ended_by) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.ended_by);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), c.exit_status);
    }
    EXPECT_TRUE(comes_up(client, XK_Shift_L));
    client.key(XK_Shift_L, false);  // whatever happened, the next row starts clean
  }
}

// The check above would pass with a server that lifts keys by itself.
TEST_F(NoStuckKeys, WithoutTheHandlersTheKeyStaysDown) {
  test::X11Client client;
  Child child = start_holder("unguarded");
  ASSERT_TRUE(held_then_go(child, client));
  kill(child.pid, SIGTERM);
  waitpid(child.pid, nullptr, 0);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(client.is_down(XK_Shift_L));
  client.key(XK_Shift_L, false);
}

}  // namespace
