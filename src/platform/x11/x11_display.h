#pragma once
// Private Xlib connections and the trapping of protocol errors on them.
//
// Xlib's default error handler ends the process, so every connection that the
// input backend opens is registered with a handler that keeps the last error
// instead; a call that can fail is followed by a round trip and a look at it.

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace platform::x11 {

// Must run before any other Xlib call in the process (the program's first
// call into the backend does it); later calls do nothing.
void init_xlib();

struct DisplayCloser {
  void operator()(Display* display) const;
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Opens a private connection to $DISPLAY whose protocol errors are trapped;
// empty when there is no display to reach.
DisplayPtr open_display();

// The last protocol error trapped on `display` since the previous call, as
// "<request> failed: <error text>", or empty; clears it.
std::string take_error(Display* display);

// Waits until the server has handled every request sent so far, then
// take_error().
std::string sync_and_take_error(Display* display);

}  // namespace platform::x11
