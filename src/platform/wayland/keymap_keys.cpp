#include "platform/wayland/keymap_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/key_combination.h"

namespace platform::wayland {

KeymapPtr compile_keymap_text(const std::string& text) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context) return nullptr;
  KeymapPtr keymap(xkb_keymap_new_from_string(context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                              XKB_KEYMAP_COMPILE_NO_FLAGS));
  xkb_context_unref(context);
  return keymap;
}

std::optional<KeyPlace> find_key(xkb_keymap* keymap, xkb_keysym_t keysym) {
  const xkb_mod_index_t shift_index = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
  const xkb_mod_mask_t shift = shift_index == XKB_MOD_INVALID ? 0 : 1u << shift_index;
  for (xkb_level_index_t level = 0; level < 2; ++level) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap) && code >= 8; ++code) {
      if (level >= xkb_keymap_num_levels_for_key(keymap, code, 0)) continue;
      const xkb_keysym_t* syms = nullptr;
      if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms) != 1 || syms[0] != keysym)
        continue;
      if (level == 0) return KeyPlace{code - 8, false};
      // The level that Shift alone selects, and no other modifier.
      xkb_mod_mask_t masks[4];
      const std::size_t count = xkb_keymap_key_get_mods_for_level(keymap, code, 0, level, masks, 4);
      for (std::size_t i = 0; i < count; ++i)
        if (masks[i] == shift && shift) return KeyPlace{code - 8, true};
    }
  }
  return std::nullopt;
}

xkb_keysym_t keysym_of_character(char32_t c) {
  if (c == '\n') return XKB_KEY_Return;
  if (c == '\t') return XKB_KEY_Tab;
  return xkb_utf32_to_keysym(c);
}

xkb_keysym_t keysym_of_key_name(const std::string& name) {
  const std::string sym = xkb_key_name(name);
  if (sym.empty()) return XKB_KEY_NoSymbol;
  return xkb_keysym_from_name(sym.c_str(), XKB_KEYSYM_NO_FLAGS);
}

std::string typing_keymap(const std::vector<xkb_keysym_t>& keysyms) {
  std::string codes, symbols;
  for (std::size_t i = 0; i < keysyms.size() && i < TYPING_KEYS; ++i) {
    char name[64] = {};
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

}  // namespace platform::wayland
