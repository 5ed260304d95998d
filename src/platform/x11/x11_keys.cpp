/*
 * Turns the keysyms of the current X keyboard layout into the identities that the listeners work
 * with. read_key_table asks the server which keys are down, then takes the first-level keysym of
 * each keycode, through XKB when the server has it and the core mapping otherwise. Each keysym
 * goes through two independent translations, one to a Key and one to a HotkeyKey, and both results
 * are stored under the keycode. The translations keep no state and make no X calls, so only the
 * table reading needs a display.
 */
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
    case XK_Alt_L:
    case XK_Meta_L: return Key::alt_l;
    case XK_Alt_R:
    case XK_Meta_R: return Key::alt_r;
    // The right Alt of most European layouts, and the older way to the same.
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch: return Key::alt_gr;
    case XK_F6: return Key::f6;
    case XK_F9: return Key::f9;
    default: return Key::other;
  }
}

namespace {

// The keypad keys by their first level, which is the navigation keysym while
// Num Lock is off on most layouts, and the digit on others.
const char* keypad_name(KeySym keysym) {
  switch (keysym) {
    case XK_KP_Insert:
    case XK_KP_0: return "Keypad 0";
    case XK_KP_End:
    case XK_KP_1: return "Keypad 1";
    case XK_KP_Down:
    case XK_KP_2: return "Keypad 2";
    case XK_KP_Next:
    case XK_KP_3: return "Keypad 3";
    case XK_KP_Left:
    case XK_KP_4: return "Keypad 4";
    case XK_KP_Begin:
    case XK_KP_5: return "Keypad 5";
    case XK_KP_Right:
    case XK_KP_6: return "Keypad 6";
    case XK_KP_Home:
    case XK_KP_7: return "Keypad 7";
    case XK_KP_Up:
    case XK_KP_8: return "Keypad 8";
    case XK_KP_Prior:
    case XK_KP_9: return "Keypad 9";
    case XK_KP_Delete:
    case XK_KP_Decimal:
    case XK_KP_Separator: return "Keypad .";
    case XK_KP_Divide: return "Keypad /";
    case XK_KP_Multiply: return "Keypad *";
    case XK_KP_Subtract: return "Keypad -";
    case XK_KP_Add: return "Keypad +";
    case XK_KP_Enter: return "Keypad Enter";
    default: return nullptr;
  }
}

}  // namespace

// Modifiers and locks are settled first and carry an empty name; the remaining keysyms are tried
// as function, keypad, letter, digit and then named keys. Names are bare pointers, so each must
// point to storage that outlives the call, never to a string built here.
HotkeyKey hotkey_key_for_keysym(KeySym keysym) {
  switch (keysym) {
    case XK_Control_L:
    case XK_Control_R: return {"", modifier::ctrl};
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return {"", modifier::alt};
    case XK_Shift_L:
    case XK_Shift_R: return {"", modifier::shift};
    case XK_Super_L:
    case XK_Super_R: return {"", modifier::super};
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch: return {"", modifier::alt_gr};
    case XK_Caps_Lock:
    case XK_Num_Lock:
    // An empty name with the ignored flag set keeps a lock key distinct from an unknown key, which
    // has the flag clear.
    case XK_Shift_Lock: return {"", 0, true};
    default: break;
  }
  // The F keysyms are consecutive, so XK_F6 - XK_F1 + 1 gives 6 and the lookup is for "F6".
  if (keysym >= XK_F1 && keysym <= XK_F24) {
    // The text form's own strings, so that the name outlives the table.
    return {find_key_name("F" + std::to_string(keysym - XK_F1 + 1))->name};
  }
  if (const char* name = keypad_name(keysym)) return {name};
  // Only lower-case keysyms match, as a letter key normally has on its first level: XK_r is 17
  // past XK_a, which gives "R".
  if (keysym >= XK_a && keysym <= XK_z) {
    const char letter[2] = {static_cast<char>('A' + (keysym - XK_a)), 0};
    return {find_key_name(letter)->name};
  }
  if (keysym >= XK_0 && keysym <= XK_9) {
    const char digit[2] = {static_cast<char>('0' + (keysym - XK_0)), 0};
    return {find_key_name(digit)->name};
  }
  const char* name = nullptr;
  switch (keysym) {
    case XK_Pause: name = "Pause"; break;
    case XK_Scroll_Lock: name = "Scroll Lock"; break;
    case XK_Insert: name = "Insert"; break;
    case XK_Home: name = "Home"; break;
    case XK_End: name = "End"; break;
    case XK_Prior: name = "Page Up"; break;
    case XK_Next: name = "Page Down"; break;
    case XK_space: name = "Space"; break;
    case XK_Return: name = "Enter"; break;
    case XK_Tab:
    case XK_ISO_Left_Tab: name = "Tab"; break;
    case XK_BackSpace: name = "Backspace"; break;
    case XK_Delete: name = "Delete"; break;
    case XK_Up: name = "Up"; break;
    case XK_Down: name = "Down"; break;
    case XK_Left: name = "Left"; break;
    case XK_Right: name = "Right"; break;
    case XK_minus: name = "-"; break;
    case XK_equal: name = "="; break;
    case XK_bracketleft: name = "["; break;
    case XK_bracketright: name = "]"; break;
    case XK_semicolon: name = ";"; break;
    case XK_apostrophe: name = "'"; break;
    case XK_grave: name = "`"; break;
    case XK_backslash: name = "\\"; break;
    case XK_comma: name = ","; break;
    case XK_period: name = "."; break;
    case XK_slash: name = "/"; break;
    case XK_Escape: name = "Escape"; break;
    default: return {};
  }
  return {find_key_name(name)->name};
}

KeyTable read_key_table(Display* display) {
  KeyTable table;
  // Keycodes outside the server's range, or all of them if the mapping cannot be read, keep this
  // value.
  table.keys.fill(Key::other);
  int min_code = 0;
  int max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  auto set = [&table](int code, KeySym keysym) {
    table.keys[code] = key_for_keysym(keysym);
    table.hotkeys[code] = hotkey_key_for_keysym(keysym);
  };
  // One bit per keycode, lowest bit first: keycode 50 is bit 2 of byte 6. It is read ahead of the
  // mapping, so every return below carries it.
  char down[32] = {};
  XQueryKeymap(display, down);
  for (int code = 0; code < 256; ++code)
    table.down_at_start[code] = down[code / 8] & (1 << (code % 8));

  int xkb_opcode = 0, xkb_event = 0, xkb_error = 0;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(display, &xkb_opcode, &xkb_event, &xkb_error, &major, &minor)) {
    // XKB counts groups and levels from 0, so 0, 0 is group 1, level 1.
    for (int code = min_code; code <= max_code && code < 256; ++code)
      set(code, XkbKeycodeToKeysym(display, KeyCode(code), 0, 0));
    return table;
  }
  // Without XKB the core mapping's first column is the same first level.
  int per_code = 0;
  std::unique_ptr<KeySym, int (*)(void*)> syms(
      XGetKeyboardMapping(display, KeyCode(min_code), max_code - min_code + 1, &per_code), XFree);
  if (!syms || per_code < 1) return table;
  // The mapping is one row of per_code keysyms per keycode, starting at min_code: with min_code 8
  // and per_code 7, keycode 10 starts at index 14.
  for (int code = min_code; code <= max_code && code < 256; ++code)
    set(code, syms.get()[(code - min_code) * per_code]);
  return table;
}

}  // namespace platform::x11
