#include "platform/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/input.h"

namespace platform {

namespace {

// Never destroyed: the waiting thread outlives whoever made the StopSignals,
// up to the end of the process.
struct Shared {
  sigset_t set{};
  std::mutex mutex;
  std::function<void(int)> stop;
  std::atomic<int> received{0};
};

Shared& shared() {
  static auto* state = new Shared;
  return *state;
}

void wait_for_signals() {
  auto& state = shared();
  int signal_number = 0;
  if (sigwait(&state.set, &signal_number) != 0) return;
  state.received = signal_number;
  std::function<void(int)> stop;
  {
    std::lock_guard lock(state.mutex);
    stop = state.stop;
  }
  if (stop) stop(signal_number);
  // The usual way out ends the process meanwhile, and this thread with it.
  std::this_thread::sleep_for(std::chrono::duration<double>(STOP_GRACE_SECONDS));
  release_injected_keys_now();
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(interrupted_status(signal_number));
}

}  // namespace

int interrupted_status(int signal_number) { return signal_number == SIGTERM ? 143 : 130; }

StopSignals::StopSignals() {
  auto& state = shared();
  sigemptyset(&state.set);
  sigaddset(&state.set, SIGINT);
  sigaddset(&state.set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &state.set, nullptr);
  std::thread(wait_for_signals).detach();
}

void StopSignals::on_signal(std::function<void()> stop) {
  if (!stop) return on_signal(std::function<void(int)>());
  on_signal(std::function<void(int)>([stop = std::move(stop)](int) { stop(); }));
}

void StopSignals::on_signal(std::function<void(int)> stop) {
  auto& state = shared();
  std::lock_guard lock(state.mutex);
  state.stop = std::move(stop);
}

int StopSignals::received() const { return shared().received; }

}  // namespace platform
