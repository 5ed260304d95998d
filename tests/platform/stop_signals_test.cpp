// SIGINT and SIGTERM end a command however its main thread is doing: each
// case runs in a child process of its own, whose exit status tells.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/stop_signals.h"
#include "support/poll.h"

namespace {

using namespace std::chrono_literals;

enum class MainThread { stuck, stops_in_time };

struct SignalCase {
  const char* name;
  int signal_number;
  MainThread main_thread;
  int status;  // the child's exit status
};

constexpr int normal_way_out = 7;

// The child: a command whose stop request either ends it the usual way or
// is never acted on (a main thread blocked elsewhere). Never returns.
[[noreturn]] void run_child(const SignalCase& c) {
  static std::atomic<bool> stop_requested{false};
  platform::StopSignals stop_signals;
  stop_signals.on_signal([] { stop_requested = true; });
  ::kill(::getpid(), c.signal_number);
  if (c.main_thread == MainThread::stops_in_time) {
    while (!stop_requested) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::_exit(normal_way_out);
  }
  for (;;) ::pause();  // the signals are blocked here: only the waiting thread ends this
}

class StopSignalsCase : public testing::TestWithParam<SignalCase> {};

TEST_P(StopSignalsCase, EndTheProcessWithTheSignalsStatus) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) run_child(GetParam());
  int status = 0;
  const bool ended = test::eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                                      10s);
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended) << "the signal did not end the process";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StopSignalsCase,
    testing::Values(SignalCase{"SigtermWithTheMainThreadStuck", SIGTERM, MainThread::stuck, 143},
                    SignalCase{"SigintWithTheMainThreadStuck", SIGINT, MainThread::stuck, 130},
                    SignalCase{"SigtermTakesTheUsualWayWhenItCan", SIGTERM,
                               MainThread::stops_in_time, normal_way_out}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

}  // namespace
