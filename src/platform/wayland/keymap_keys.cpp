/*
 * Translates between characters, key names, keysyms and evdev codes by means of xkb keymaps. A
 * keymap comes from text, from the compositor's seat or from the default names; find_key then
 * searches it for a keysym, and combination_codes turns the place found into the codes to press.
 * typing_keymap goes the other way and writes a keymap around the keysyms wanted. For desktops
 * that take keysyms, the text is checked against the seat's layout and combinations are given as
 * keysyms. Throughout, an xkb keycode is the evdev code plus 8.
 */
#include "platform/wayland/keymap_keys.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstring>
#include <string_view>

#include "platform/key_combination.h"
#include "platform/wayland/evdev_codes.h"

namespace platform::wayland {

// Null when either the context or the keymap cannot be made. The context may be released at once,
// since the keymap holds its own reference to it.
KeymapPtr compile_keymap_text(const std::string& text) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context) return nullptr;
  KeymapPtr keymap(xkb_keymap_new_from_string(context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                              XKB_KEYMAP_COMPILE_NO_FLAGS));
  xkb_context_unref(context);
  return keymap;
}

std::vector<std::uint32_t> combination_codes(unsigned modifiers, const KeyPlace& place) {
  std::vector<std::uint32_t> codes;
  const std::pair<unsigned, int> held[] = {{modifier::ctrl, KEY_LEFTCTRL},
                                           {modifier::alt, KEY_LEFTALT},
                                           {modifier::shift, KEY_LEFTSHIFT},
                                           {modifier::super, KEY_LEFTMETA}};
  for (auto [bit, code] : held)
    if (modifiers & bit) codes.push_back(static_cast<std::uint32_t>(code));
  // Shift that the key's level needs is added only if the combination has not already put it down.
  // Ctrl with a place of evdev 3 and `shift` set gives KEY_LEFTCTRL, KEY_LEFTSHIFT, 3; with Ctrl
  // and Shift asked for, the result is the same.
  if (place.shift && !(modifiers & modifier::shift)) codes.push_back(KEY_LEFTSHIFT);
  if (place.level3) codes.push_back(place.level3);
  codes.push_back(place.evdev);
  return codes;
}

namespace {

// The key whose plain level is ISO_Level3_Shift (AltGr on most layouts) and
// the modifiers that pressing it sets; nothing when the layout has none.
// Right Alt first, a key every keyboard has: layouts also put it on a key
// that only exists in the keymap.
std::optional<std::pair<xkb_keycode_t, xkb_mod_mask_t>> level3_key(xkb_keymap* keymap) {
  std::optional<std::pair<xkb_keycode_t, xkb_mod_mask_t>> found;
  // The bound of 8 keeps `code - 8` from wrapping round, as keycodes are unsigned.
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
       code <= xkb_keymap_max_keycode(keymap) && code >= 8; ++code) {
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) != 1 ||
        syms[0] != XKB_KEY_ISO_Level3_Shift)
      continue;
    // The mask is read from a fresh state with just this key down, so it is what this keymap
    // really makes of the key and no modifier name has to be assumed.
    xkb_state* state = xkb_state_new(keymap);
    if (!state) return std::nullopt;
    xkb_state_update_key(state, code, XKB_KEY_DOWN);
    const xkb_mod_mask_t mask = xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED);
    xkb_state_unref(state);
    // A key that sets no modifier could not select a level.
    if (!mask) continue;
    // KEY_RIGHTALT is 100, so keycode 108 ends the search at once; any other match is only
    // remembered, the first one winning if Right Alt never turns up.
    if (code - 8 == KEY_RIGHTALT) return std::pair{code, mask};
    if (!found) found = std::pair{code, mask};
  }
  return found;
}

}  // namespace

// Tries each set of modifiers over the whole keymap before the next set, so a plain key anywhere
// wins over a shifted one with a lower keycode. For '€' on the E key's AltGr level, the first two
// ways find nothing and the third returns evdev 18, no Shift, and the AltGr key's code.
std::optional<KeyPlace> find_key(xkb_keymap* keymap, xkb_keysym_t keysym) {
  const xkb_mod_index_t shift_index = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
  // A keymap without Shift gives a mask of 0, and the ways that need Shift are then left out.
  const xkb_mod_mask_t shift = shift_index == XKB_MOD_INVALID ? 0 : 1u << shift_index;
  const auto level3 = level3_key(keymap);
  // The modifiers a level may ask for, with what presses them, in the order
  // they are tried.
  struct Way {
    xkb_mod_mask_t mask;
    bool shift;
    std::uint32_t level3;
  };
  std::vector<Way> ways = {{0, false, 0}};
  if (shift) ways.push_back({shift, true, 0});
  if (level3) {
    ways.push_back({level3->second, false, level3->first - 8});
    if (shift) ways.push_back({level3->second | shift, true, level3->first - 8});
  }
  for (const Way& way : ways) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap) && code >= 8; ++code) {
      const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, 0);
      for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* syms = nullptr;
        // Levels with no keysym or with several are passed over, since pressing them would not
        // give exactly the one wanted.
        if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms) != 1 ||
            syms[0] != keysym)
          continue;
        // The level that these modifiers alone select.
        xkb_mod_mask_t masks[8];
        const std::size_t count = xkb_keymap_key_get_mods_for_level(keymap, code, 0, level, masks,
                                                                    8);
        // The mask must match exactly: a level reached only with a further modifier does not
        // count, because the caller presses nothing but what the KeyPlace names.
        for (std::size_t i = 0; i < count; ++i)
          if (masks[i] == way.mask) return KeyPlace{code - 8, way.shift, way.level3};
      }
    }
  }
  return std::nullopt;
}

xkb_keysym_t keysym_of_character(char32_t c) {
  // The general conversion would give a newline the Linefeed keysym, which ordinary layouts have
  // no key for.
  if (c == '\n') return XKB_KEY_Return;
  if (c == '\t') return XKB_KEY_Tab;
  return xkb_utf32_to_keysym(c);
}

std::vector<xkb_keysym_t> keysyms_of_characters(const std::vector<char32_t>& text) {
  std::vector<xkb_keysym_t> syms;
  syms.reserve(text.size());
  // Repeated characters stay repeated, so index i of the result belongs to index i of the text.
  for (char32_t c : text) syms.push_back(keysym_of_character(c));
  return syms;
}

// Goes by way of the xkb spelling of the name. The lookup without flags heeds case, so that
// spelling must be exact.
xkb_keysym_t keysym_of_key_name(const std::string& name) {
  const std::string sym = xkb_key_name(name);
  if (sym.empty()) return XKB_KEY_NoSymbol;
  return xkb_keysym_from_name(sym.c_str(), XKB_KEYSYM_NO_FLAGS);
}

std::string typing_keymap(const std::vector<xkb_keysym_t>& keysyms) {
  std::string codes, symbols;
  // Keysyms past TYPING_KEYS are left out without an error, so a caller with a longer list has to
  // split it. The first keysym becomes key <T1> with keycode 9, which is evdev code 1.
  for (std::size_t i = 0; i < keysyms.size() && i < TYPING_KEYS; ++i) {
    char name[64] = {};
    // A keysym without a name leaves a gap in the codes; those after it keep the code of their
    // position.
    if (xkb_keysym_get_name(keysyms[i], name, sizeof name) < 0) continue;
    const std::string key = "<T" + std::to_string(i + 1) + ">";
    codes += "  " + key + " = " + std::to_string(i + 1 + 8) + ";\n";
    symbols += "  key " + key + " { [ " + name + " ] };\n";
  }
  return "xkb_keymap {\n"
         "xkb_keycodes \"tumblewick\" {\n  minimum = 8;\n  maximum = " +
         std::to_string(TYPING_KEYS + 8) + ";\n" + codes +
         "};\n"
         "xkb_types \"tumblewick\" { include \"complete\" };\n"
         "xkb_compatibility \"tumblewick\" { include \"complete\" };\n"
         "xkb_symbols \"tumblewick\" {\n" +
         symbols + "};\n};\n";
}

namespace {

// What the seat and keyboard listeners gather for read_seat_keymap. It lives on that function's
// stack, so both proxies are destroyed before it returns.
struct SeatReading {
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  std::string keymap;
};

const wl_keyboard_listener keyboard_listener = {
    [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
      auto* reading = static_cast<SeatReading*>(data);
      if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
          // strnlen drops the terminating zero and keeps the read inside the mapping if there is
          // none.
          reading->keymap.assign(static_cast<const char*>(mapped),
                                 strnlen(static_cast<const char*>(mapped), size));
          munmap(mapped, size);
        }
      }
      // The descriptor belongs to the client once received, so it is closed whether or not the
      // keymap could be used.
      close(fd);
    },
    [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void*, wl_keyboard*, int32_t, int32_t) {},
};

const wl_seat_listener seat_listener = {
    [](void* data, wl_seat* seat, uint32_t capabilities) {
      auto* reading = static_cast<SeatReading*>(data);
      // Capabilities may be announced again; the keyboard is fetched only the first time, so that
      // the earlier proxy is not lost.
      if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) || reading->keyboard) return;
      reading->keyboard = wl_seat_get_keyboard(seat);
      wl_keyboard_add_listener(reading->keyboard, &keyboard_listener, reading);
    },
    [](void*, wl_seat*, const char*) {},
};

}  // namespace

// Each round trip lets the listeners make the object whose events the next one brings. Their
// results are not checked, because a broken connection just leaves the keymap text empty, which
// ends in null like a seat without a keyboard.
KeymapPtr read_seat_keymap() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  SeatReading reading;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {
      [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        auto* reading = static_cast<SeatReading*>(data);
        // With several seats, the first one announced is used.
        if (std::string_view(interface) != wl_seat_interface.name || reading->seat) return;
        reading->seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(reading->seat, &seat_listener, reading);
      },
      [](void*, wl_registry*, uint32_t) {}};
  wl_registry_add_listener(registry, &listener, &reading);
  // The seat, its capabilities, then the keyboard's keymap.
  for (int i = 0; i < 3; ++i) wl_display_roundtrip(display);
  if (reading.keyboard) wl_keyboard_destroy(reading.keyboard);
  if (reading.seat) wl_seat_destroy(reading.seat);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (reading.keymap.empty()) return nullptr;
  return compile_keymap_text(reading.keymap);
}

KeymapPtr default_keymap() {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context) return nullptr;
  KeymapPtr keymap(xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
  xkb_context_unref(context);
  return keymap;
}

namespace {
// Looks only at what the levels hold, not at which modifiers reach them, so it also accepts
// keysyms that find_key turns down.
bool on_any_level(xkb_keymap* keymap, xkb_keysym_t keysym) {
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
       code <= xkb_keymap_max_keycode(keymap) && code >= 8; ++code)
    for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap, code, 0);
         ++level) {
      const xkb_keysym_t* syms = nullptr;
      if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms) == 1 && syms[0] == keysym)
        return true;
    }
  return false;
}
}  // namespace

std::string untypable_characters(xkb_keymap* keymap, const std::vector<char32_t>& text,
                                 bool any_level) {
  std::u32string missing;
  for (char32_t c : text) {
    // Each missing character is named once, in the order of its first appearance: "üaü" on a
    // layout without 'ü' gives "'ü'".
    if (missing.find(c) != std::u32string::npos) continue;
    const xkb_keysym_t sym = keysym_of_character(c);
    if (!(any_level ? on_any_level(keymap, sym) : find_key(keymap, sym).has_value())) missing += c;
  }
  std::string names;
  for (char32_t c : missing) {
    char utf8[8] = {};
    xkb_keysym_to_utf8(keysym_of_character(c), utf8, sizeof utf8);
    if (!names.empty()) names += ", ";
    names += std::string("'") + utf8 + "'";
  }
  return names;
}

// Adds no Shift or AltGr for the key's own level, unlike combination_codes, since the desktop
// finds the key for a keysym itself.
std::vector<xkb_keysym_t> combination_keysyms(const KeyCombination& keys) {
  const xkb_keysym_t key = keysym_of_key_name(keys.key);
  if (key == XKB_KEY_NoSymbol)
    throw InputError("Cannot press " + combination_text(keys) + ": '" + keys.key +
                     "' is not a key name.");
  std::vector<xkb_keysym_t> syms;
  const std::pair<unsigned, xkb_keysym_t> modifiers[] = {{modifier::ctrl, XKB_KEY_Control_L},
                                                         {modifier::alt, XKB_KEY_Alt_L},
                                                         {modifier::shift, XKB_KEY_Shift_L},
                                                         {modifier::super, XKB_KEY_Super_L}};
  for (auto [bit, sym] : modifiers)
    if (keys.modifiers & bit) syms.push_back(sym);
  syms.push_back(key);
  return syms;
}

void refuse_untypable(const std::vector<char32_t>& text, const char* desktop) {
  const KeymapPtr layout = read_seat_keymap();
  // Without a layout there is nothing to check against, so the text is let through.
  if (!layout) return;
  if (const std::string missing = untypable_characters(layout.get(), text, true); !missing.empty())
    throw InputError(std::string("Cannot type the text: ") + desktop +
                     "'s keyboard layout has no key for " + missing + ".");
}

AxisStep axis_step(ScrollDirection direction) {
  switch (direction) {
    case ScrollDirection::up: return {0, -1};
    case ScrollDirection::down: return {0, 1};
    case ScrollDirection::left: return {1, -1};
    case ScrollDirection::right: return {1, 1};
  }
  // Reached only by a value outside the enumeration, which gets the defaults of AxisStep: axis 0,
  // step 1.
  return {};
}

}  // namespace platform::wayland
