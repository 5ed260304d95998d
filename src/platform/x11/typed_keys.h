#pragma once
// What a recording of keys keeps of each key event: the combination pressed
// and the text the key types with the layout and the modifiers and locks in
// effect, as the focused application would read it.

#include <X11/Xlib.h>

#include <array>
#include <bitset>
#include <cstdint>

#include "platform/input.h"
#include "platform/x11/record_listener.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_keys.h"

namespace platform::x11 {

class KeyTyping {
public:
  // Reads the modifier map, the locks (Caps Lock, Num Lock) and the layout
  // group in effect now, on a connection of its own. Throws InputError when
  // the display cannot be reached.
  KeyTyping();

  // One KeyPress or KeyRelease, in the order the server reported them; on the
  // listener's thread only.
  TypedKey on_event(const DeviceEvent& event, const KeyTable& keys, double time);

private:
  std::string text_of(unsigned keycode, unsigned held) const;

  DisplayPtr display_;
  std::array<unsigned, 256> modifier_mask_{};  // the core modifier bits of each keycode
  unsigned locked_ = 0;                        // core lock modifiers in effect
  unsigned group_ = 0;
  std::bitset<256> down_;
  bool seeded_ = false;
};

}  // namespace platform::x11
