#pragma once
// Global hotkeys through sway's IPC ($SWAYSOCK, the i3 IPC protocol): each
// key of the table is bound with `bindsym --no-repeat KEY nop TAG`, and the
// binding events of a subscription say when one was pressed. sway keeps a
// bound key from the focused window. The bindings go away when the listener
// is stopped.

#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"

namespace platform::wlroots {

// sway's name of a hotkey ("F6", "Ctrl+Mod1+r"); empty for one it cannot bind.
std::string sway_key_name(const KeyCombination& combination);

// Starts listening on the sway of `socket_path`; throws InputError saying why
// it cannot.
std::unique_ptr<Listener> listen_sway_hotkeys(const std::string& socket_path,
                                              std::vector<Hotkey> table);

}  // namespace platform::wlroots
