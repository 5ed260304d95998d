#include "platform/x11/x11_display.h"

#include <unistd.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform::x11 {
namespace {

struct ErrorTrap {
  std::mutex mutex;  // never held across an Xlib call
  std::unordered_map<Display*, std::string> last_error;
  XErrorHandler previous = nullptr;
};

ErrorTrap& trap() {
  static ErrorTrap* instance = new ErrorTrap;  // outlives every static destructor
  return *instance;
}

int trap_error(Display* display, XErrorEvent* event) {
  ErrorTrap& t = trap();
  {
    std::lock_guard lock(t.mutex);
    auto it = t.last_error.find(display);
    if (it != t.last_error.end()) {
      // Only the error text is kept: an error names a request, never user input.
      char text[160] = {};
      XGetErrorText(display, event->error_code, text, sizeof text);
      it->second = "X request " + std::to_string(event->request_code) + "." +
                   std::to_string(event->minor_code) + " failed: " + text;
      return 0;
    }
  }
  // Not one of ours (e.g. a toolkit's own Xlib connection).
  return t.previous ? t.previous(display, event) : 0;
}

// Xlib ends the process once this returns, after a text of its own that
// names neither the program nor what happened; a lost server is no request's
// error, and nothing is left to release on it.
int lost_display(Display* display) {
  const std::string line = "tumblewick: lost the display " +
                           std::string(display ? DisplayString(display) : "") + "\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

}  // namespace

void init_xlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    trap().previous = XSetErrorHandler(trap_error);
    XSetIOErrorHandler(lost_display);
  });
}

void DisplayCloser::operator()(Display* display) const {
  {
    // Forgotten before the close: a connection opened right after may get the
    // same address and must stay trapped.
    ErrorTrap& t = trap();
    std::lock_guard lock(t.mutex);
    t.last_error.erase(display);
  }
  XCloseDisplay(display);
}

DisplayPtr open_display() {
  init_xlib();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  ErrorTrap& t = trap();
  std::lock_guard lock(t.mutex);
  t.last_error[display];
  return DisplayPtr(display);
}

std::string take_error(Display* display) {
  ErrorTrap& t = trap();
  std::lock_guard lock(t.mutex);
  auto it = t.last_error.find(display);
  if (it == t.last_error.end()) return {};
  return std::exchange(it->second, std::string());
}

std::string sync_and_take_error(Display* display) {
  XSync(display, False);
  return take_error(display);
}

}  // namespace platform::x11
