#pragma once
// Global hotkeys through the GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts, xdg-desktop-portal): the desktop
// binds each key of the table as a shortcut of a session of the program's
// own, perhaps after asking the user, and reports its presses as Activated.
// For the Wayland desktops that give a program no other way to hear of keys
// pressed in other windows.

#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"

namespace platform::portal {

// Whether the session bus has a desktop portal that offers GlobalShortcuts.
bool offers_global_shortcuts();

// A key in the portal's shortcut form: modifiers CTRL, ALT, SHIFT and LOGO,
// then the key's keysym name, joined by '+' ("CTRL+ALT+r", "F9",
// "LOGO+Page_Up"). Empty for a key that has none.
std::string shortcut_trigger(const KeyCombination& key);

// Binds the table and starts listening; each action runs on the listener's
// thread at the press of its key (a key held down fires once). Throws
// InputError saying why it cannot.
std::unique_ptr<Listener> listen_global_shortcuts(std::vector<Hotkey> table);

}  // namespace platform::portal
