#pragma once
// Key identities from X keycodes, through the keysyms of the layout in use.

#include <X11/Xlib.h>

#include <array>
#include <bitset>

#include "platform/input.h"

namespace platform::x11 {

// The identity of a key whose first keysym (group 1, level 1) is `keysym`;
// Key::other for every key that is neither a modifier nor F6 or F9.
Key key_for_keysym(KeySym keysym);

// What a key is to the hotkeys: a modifier bit, or a name of the text form
// ("F6", "R", "Keypad 5"), or neither (Caps Lock, Num Lock: they change no
// combination). Keys that are none of these have an empty name.
struct HotkeyKey {
  const char* name = "";
  unsigned modifier = 0;
  bool ignored = false;
};
HotkeyKey hotkey_key_for_keysym(KeySym keysym);

// Identities by keycode, read from the server's current keyboard mapping. Read
// once when a listener starts: keys keep their keycodes across the layout
// switches that users make while a listener runs.
struct KeyTable {
  std::array<Key, 256> keys{};
  std::array<HotkeyKey, 256> hotkeys{};
  // The keys that were down when the table was read, for the modifiers that
  // are already held when a hotkey listener starts.
  std::bitset<256> down_at_start;

  Key operator[](unsigned keycode) const { return keys[keycode & 0xff]; }
};
KeyTable read_key_table(Display* display);

}  // namespace platform::x11
