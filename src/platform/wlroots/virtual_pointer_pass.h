#pragma once
// Passing a recorded click on through a wlroots virtual pointer on the
// capture's own connection.

#include <memory>

#include "platform/wayland/capture_layer.h"

namespace platform::wlroots {

std::unique_ptr<wayland::PassThrough> make_virtual_pointer_pass();

}  // namespace platform::wlroots
