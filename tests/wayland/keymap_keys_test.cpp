// Where a layout has the keys for a character or a combination, as the
// Wayland injectors that press the user's own keys look them up.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "platform/key_combination.h"
#include "platform/wayland/keymap_keys.h"

namespace {

using platform::wayland::KeymapPtr;

// Compiles the named layout for a pc105 keyboard under the evdev rules. The result is null when
// the layout does not compile, so each test asserts it before calling get() on it.
KeymapPtr layout_of(const char* name) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{"evdev", "pc105", name, "", ""};
  KeymapPtr keymap(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  // The keymap keeps its own reference to the context, so this one can be dropped before the
  // keymap is returned.
  xkb_context_unref(context);
  return keymap;
}

TEST(KeymapKeys, FindsEachCharacterOnTheLevelItsKeyHasIt) {
  struct Case {
    const char* layout;
    char32_t character;
    // Empty when no key of the layout gives the character; otherwise the key, whether Shift is
    // held, and the code of the level 3 key, or 0 for none.
    std::optional<platform::wayland::KeyPlace> place;
  };
  // KEY_ codes name positions by their US legend, so the German z is expected at KEY_Y and ü at
  // KEY_LEFTBRACE. Ω needs Shift and AltGr together.
  const Case cases[] = {
      {"us", U'q', {{KEY_Q, false, 0}}},
      {"us", U'Q', {{KEY_Q, true, 0}}},
      {"us", U'@', {{KEY_2, true, 0}}},
      {"us", U'ü', {}},
      {"de", U'z', {{KEY_Y, false, 0}}},
      {"de", U'@', {{KEY_Q, false, KEY_RIGHTALT}}},
      {"de", U'{', {{KEY_7, false, KEY_RIGHTALT}}},
      {"de", U'Ω', {{KEY_Q, true, KEY_RIGHTALT}}},
      {"de", U'ü', {{KEY_LEFTBRACE, false, 0}}},
      {"de", U'é', {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " U+" +
                 std::to_string(static_cast<unsigned>(c.character)));
    const KeymapPtr keymap = layout_of(c.layout);
    ASSERT_TRUE(keymap);
    const auto place = platform::wayland::find_key(
        keymap.get(), platform::wayland::keysym_of_character(c.character));
    // Stops on a mismatch, since the lines below dereference both; past it, an empty `place` means
    // both are empty.
    ASSERT_EQ(place.has_value(), c.place.has_value());
    if (!place) continue;
    EXPECT_EQ(place->evdev, c.place->evdev);
    EXPECT_EQ(place->shift, c.place->shift);
    EXPECT_EQ(place->level3, c.place->level3);
  }
}

TEST(KeymapKeys, NamesOnlyTheCharactersNoLevelOfTheLayoutTypes) {
  const KeymapPtr de = layout_of("de");
  ASSERT_TRUE(de);
  const std::u32string text = U"Grüße, €5 an user@example.com é";
  // ü, ß, € and @ each have a level on the German layout, so é alone is named, in quotes.
  EXPECT_EQ(platform::wayland::untypable_characters(
                de.get(), std::vector<char32_t>(text.begin(), text.end())),
            "'é'");
  // AltGr goes down after the combination's own modifiers and Shift.
  const auto at = platform::wayland::find_key(de.get(), XKB_KEY_at);
  ASSERT_TRUE(at);
  // Vector equality checks the order too: Ctrl, AltGr, then the key itself. No Shift code appears
  // because the German @ is unshifted.
  EXPECT_EQ(platform::wayland::combination_codes(platform::modifier::ctrl, *at),
            (std::vector<std::uint32_t>{KEY_LEFTCTRL, KEY_RIGHTALT, KEY_Q}));
}

}  // namespace
