#include "platform/x11/typed_keys.h"

#include <X11/XKBlib.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace platform::x11 {

KeyTyping::KeyTyping() : display_(open_display()) {
  if (!display_)
    throw InputError(
        "Cannot listen to typed keys: XOpenDisplay failed: the X display cannot be "
        "reached.");
  Display* display = display_.get();
  std::unique_ptr<XModifierKeymap, int (*)(XModifierKeymap*)> map(XGetModifierMapping(display),
                                                                  XFreeModifiermap);
  if (map) {
    for (int modifier = 0; modifier < 8; ++modifier)
      for (int i = 0; i < map->max_keypermod; ++i)
        if (const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i])
          modifier_mask_[code] |= 1u << modifier;
  }
  // Without XKB, XkbLookupKeySym falls back to the core mapping, and the
  // locks start off.
  int opcode = 0, event = 0, error = 0;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) == Success) {
      locked_ = state.locked_mods;
      group_ = state.group;
    }
  }
}

std::string KeyTyping::text_of(unsigned keycode, unsigned held) const {
  KeySym keysym = NoSymbol;
  unsigned consumed = 0;
  if (!XkbLookupKeySym(display_.get(), KeyCode(keycode), XkbBuildCoreState(held, group_), &consumed,
                       &keysym) ||
      keysym == NoSymbol)
    return {};
  char text[8] = {};
  const int size = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), text, sizeof text);
  // Enter, Tab, Backspace, Escape and Delete come out as control characters:
  // they are keys to press, not text.
  const auto first = static_cast<unsigned char>(text[0]);
  if (size <= 1 || first < 0x20 || first == 0x7f) return {};
  return text;
}

TypedKey KeyTyping::on_event(const DeviceEvent& event, const KeyTable& keys, double time) {
  if (!seeded_) {
    // Modifiers already down when the listener started count as held.
    seeded_ = true;
    for (unsigned code = 0; code < 256; ++code)
      down_[code] = keys.down_at_start[code] && keys.hotkeys[code].modifier;
  }
  const unsigned code = event.detail & 0xff;
  const bool pressed = event.type == KeyPress;
  const HotkeyKey& key = keys.hotkeys[code];
  // Caps Lock and Num Lock act on their press; a repeat of a held lock key
  // would toggle it again, which the server does not do.
  if (key.ignored && pressed && !down_[code]) locked_ ^= modifier_mask_[code];

  unsigned held_modifiers = 0;  // the combination's bits
  unsigned held_mask = 0;       // the core state the server would report
  for (unsigned other = 0; other < 256; ++other) {
    if (!down_[other] || other == code) continue;
    held_modifiers |= keys.hotkeys[other].modifier;
    if (!keys.hotkeys[other].ignored) held_mask |= modifier_mask_[other];
  }
  down_[code] = pressed;

  TypedKey typed;
  typed.combination = KeyCombination(key.name, held_modifiers);
  typed.pressed = pressed;
  typed.time = time;
  // A key with Ctrl, Alt or Super held is a command to the application, not
  // text, even where the layout gives it a character.
  constexpr unsigned commanding = modifier::ctrl | modifier::alt | modifier::super;
  if (pressed && !key.modifier && !key.ignored && !(held_modifiers & commanding))
    typed.text = text_of(code, held_mask | locked_);
  return typed;
}

}  // namespace platform::x11
