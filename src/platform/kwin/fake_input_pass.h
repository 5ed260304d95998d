#pragma once
// Passing a recorded click on through KWin's fake input on the capture's own
// connection.

#include <memory>

#include "platform/wayland/capture_layer.h"

namespace platform::kwin {

std::unique_ptr<wayland::PassThrough> make_fake_input_pass();

}  // namespace platform::kwin
