#pragma once
// The global hotkeys F6 (record toggle) and F9 (play toggle).

#include <functional>
#include <memory>
#include <vector>

#include "platform/input.h"

namespace app {

// F6: the record toggle, keeping the last step (the key press made none).
void hotkey_toggle_recording();
// F9: the play toggle.
void hotkey_toggle_playback();

// Wraps a hotkey action so that a press arriving before the window and its
// event loop are ready is dropped: it reaches no widget and sets no flag.
std::function<void()> when_ui_ready(std::function<void()> action);

// F6 and F9, each guarded by when_ui_ready.
std::vector<platform::Hotkey> hotkey_table();

// Starts the hotkey listener; it lives until the process ends. Throws
// platform::InputError when it cannot start.
std::unique_ptr<platform::Listener> register_hotkeys(platform::InputBackend& input);

}  // namespace app
