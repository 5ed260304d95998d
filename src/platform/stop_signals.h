#pragma once
// SIGINT and SIGTERM as stop requests, for the command line's play and record
// and for the window.
//
// Every thread blocks both signals (the mask is set before any thread starts,
// and threads inherit it) and one thread waits for them. A signal first asks
// the command to stop, so that it ends the usual way (the playback at its next
// check, the recording written). Should that way take longer than
// STOP_GRACE_SECONDS, whatever holds it up, the waiting thread lets go of the
// keys that the injector holds and ends the process itself, with the status
// of that signal.

#include <functional>

namespace platform {

inline constexpr double STOP_GRACE_SECONDS = 0.5;

// The exit status after a signal: 130 for SIGINT, 143 for SIGTERM.
int interrupted_status(int signal_number);

class StopSignals {
public:
  // Blocks the two signals in the calling thread and starts the waiting
  // thread. Made once per process, before any other thread starts.
  StopSignals();

  // What the first signal asks for; runs on the waiting thread. A signal
  // that comes before any request is set ends the process after the grace.
  void on_signal(std::function<void()> stop);
  // The same, told which signal came (SIGINT or SIGTERM).
  void on_signal(std::function<void(int signal_number)> stop);

  // The signal received, or 0.
  int received() const;
};

}  // namespace platform
