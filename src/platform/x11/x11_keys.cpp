#include "platform/x11/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <memory>

namespace platform::x11 {

Key key_for_keysym(KeySym keysym) {
  switch (keysym) {
    case XK_Shift_L: return Key::shift_l;
    case XK_Shift_R: return Key::shift_r;
    case XK_Control_L: return Key::ctrl_l;
    case XK_Control_R: return Key::ctrl_r;
    // Old layouts put Meta on the Alt keys' first level.
    case XK_Alt_L: case XK_Meta_L: return Key::alt_l;
    case XK_Alt_R: case XK_Meta_R: return Key::alt_r;
    // The right Alt of most European layouts, and the older way to the same.
    case XK_ISO_Level3_Shift: case XK_Mode_switch: return Key::alt_gr;
    case XK_F6: return Key::f6;
    case XK_F9: return Key::f9;
    default: return Key::other;
  }
}

KeyTable read_key_table(Display* display) {
  KeyTable table;
  table.fill(Key::other);
  int min_code = 0;
  int max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  int xkb_opcode = 0, xkb_event = 0, xkb_error = 0;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(display, &xkb_opcode, &xkb_event, &xkb_error, &major, &minor)) {
    for (int code = min_code; code <= max_code && code < 256; ++code)
      table[code] = key_for_keysym(XkbKeycodeToKeysym(display, KeyCode(code), 0, 0));
    return table;
  }
  // Without XKB the core mapping's first column is the same first level.
  int per_code = 0;
  std::unique_ptr<KeySym, int (*)(void*)> syms(
      XGetKeyboardMapping(display, KeyCode(min_code), max_code - min_code + 1, &per_code), XFree);
  if (!syms || per_code < 1) return table;
  for (int code = min_code; code <= max_code && code < 256; ++code)
    table[code] = key_for_keysym(syms.get()[(code - min_code) * per_code]);
  return table;
}

}  // namespace platform::x11
