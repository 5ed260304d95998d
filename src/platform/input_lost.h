#pragma once
// A listener that ends because the desktop went away (the Wayland compositor
// closed the connection) says so here, once, on the listener's own thread,
// with the reason in plain words; it has stopped by then, as if stopped.
// Whoever runs a recording sets the handler, so that the recording stops
// with the steps it has and the user learns why; with none set, nobody is
// told. The handler must not wait for the listener.

#include <functional>
#include <string>

namespace platform {

using InputLostHandler = std::function<void(const std::string& why)>;
void set_input_lost_handler(InputLostHandler handler);
// For backends: calls the handler, if one is set.
void report_input_lost(const std::string& why);

}  // namespace platform
