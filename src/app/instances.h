#pragma once
// One window per desktop session. The window listens on a local socket in the
// user's runtime folder; a second start hands its file over there and ends,
// and a command-line run tells the window which hotkey it owns for as long
// as it runs.
//
// Requests are lines: "show", "open PATH" or "hold KEY" (PATH and KEY
// percent-encoded); the window answers each with "ok". A hold lasts until the
// run's connection closes, however the run ends.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/input.h"

class QObject;

namespace app {

// How long a start waits for a window that does not answer.
inline constexpr std::chrono::milliseconds WINDOW_ANSWER_DEADLINE{3000};

// The window listens at "tumblewick-DISPLAY.socket" in the runtime folder,
// or, when that is unset, missing or not the user's alone, in a folder of the
// user's own that no other user can take (instances.cpp has the list).

// The start of a window process, before it has a window.
struct WindowClaim {
  enum class Outcome {
    handed_over,  // a window of this session took the request: end the process
    claimed,      // this process is the session's window: `socket` listens
    unanswered,   // a window is there but does not answer: open one anyway
    unavailable,  // no socket can be made here: open one anyway
  };
  Outcome outcome = Outcome::unavailable;
  int socket = -1;     // when claimed
  std::string reason;  // when unanswered or unavailable, for standard error
};

// Hands `file` (absolute, or nothing for a plain start) to this session's
// window, or claims the session's socket when there is none. A socket left
// behind by a window that crashed is removed and claimed.
// Every start looks for a window in every folder of the list before it
// claims the first, so that a folder that appears or goes meanwhile never
// makes two windows.
WindowClaim claim_window(const std::optional<std::string>& file);

// The window's side: takes over the claimed socket. `open` runs on the UI
// thread for each request, with the file to load or nothing.
void serve_window(QObject& owner, int socket,
                  std::function<void(const std::optional<std::string>& file)> open);

// The window's end: the socket it claimed goes with it, so that the next
// start need not find out that nobody listens there. Async-signal-safe.
void remove_window_socket();

// A command-line run's hold on a hotkey in this session's window: while the
// returned object lives, the window does not act on `key`. Nothing when no
// window answers within the deadline.
std::unique_ptr<struct WindowHold> hold_in_window(const platform::KeyCombination& key);

struct WindowHold {
  explicit WindowHold(int fd) : fd(fd) {}
  WindowHold(const WindowHold&) = delete;
  WindowHold& operator=(const WindowHold&) = delete;
  ~WindowHold();
  int fd;
};

}  // namespace app
