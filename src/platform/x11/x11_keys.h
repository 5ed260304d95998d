#pragma once
// Key identities from X keycodes, through the keysyms of the layout in use.

#include <X11/Xlib.h>

#include <array>

#include "platform/input.h"

namespace platform::x11 {

// The identity of a key whose first keysym (group 1, level 1) is `keysym`;
// Key::other for every key that is neither a modifier nor a hotkey.
Key key_for_keysym(KeySym keysym);

// Identity by keycode, read from the server's current keyboard mapping. Read
// once when a listener starts: F6, F9 and the modifiers keep their keycodes
// across the layout switches that users make while a listener runs.
using KeyTable = std::array<Key, 256>;
KeyTable read_key_table(Display* display);

}  // namespace platform::x11
