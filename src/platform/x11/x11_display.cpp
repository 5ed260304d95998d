#include "platform/x11/x11_display.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/display_server.h"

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
  XErrorHandler previous = nullptr;
  {
    std::lock_guard lock(t.mutex);
    previous = t.previous;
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
  return previous ? previous(display, event) : 0;
}

// Xlib ends the process with exit() once this returns, after a text of its
// own that names neither the program nor what happened; a lost server is no
// request's error, and nothing is left to release on it.
int lost_display(Display* display) { end_for_lost_display(display ? DisplayString(display) : ""); }

}  // namespace

void init_xlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    const XErrorHandler previous = XSetErrorHandler(trap_error);
    std::lock_guard lock(trap().mutex);
    trap().previous = previous;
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

namespace platform {

std::string x_display_problem() {
  x11::init_xlib();
  if (x11::open_display()) return {};
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "cannot open an X display: DISPLAY is not set";
  return std::string("cannot open the display ") + name + ": no X server answers there";
}

void reclaim_xlib_handlers() {
  x11::init_xlib();
  x11::ErrorTrap& t = x11::trap();
  const XErrorHandler toolkit = XSetErrorHandler(x11::trap_error);
  // The program's own handler is already in place when no toolkit came in
  // between: forwarding to it would loop.
  if (toolkit != x11::trap_error) {
    std::lock_guard lock(t.mutex);
    t.previous = toolkit;
  }
  XSetIOErrorHandler(x11::lost_display);
}

}  // namespace platform
