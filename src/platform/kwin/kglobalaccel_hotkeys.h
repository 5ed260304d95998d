#pragma once
// Global hotkeys through KDE's KGlobalAccel on the session bus
// (org.kde.kglobalaccel): each key of the table becomes a shortcut of the
// program's own component, which KWin keeps from the focused window and
// reports as globalShortcutPressed. The shortcuts are unregistered again when
// the listener ends.

#include <memory>
#include <vector>

#include "platform/input.h"

namespace platform::kwin {

// The Qt key code of a hotkey with its modifiers (what KGlobalAccel takes);
// 0 for one it cannot take.
int qt_key_code(const KeyCombination& key);

// Registers the table and starts listening; throws InputError saying why it
// cannot (no KGlobalAccel, a key taken by another program).
std::unique_ptr<Listener> listen_kglobalaccel_hotkeys(std::vector<Hotkey> table);

}  // namespace platform::kwin
