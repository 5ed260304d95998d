// Hotkeys in the shortcut form that the desktop portal's global shortcuts
// read: the modifiers' names, then the key's keysym name.

#include <gtest/gtest.h>

#include "platform/portal/global_shortcuts.h"

namespace {

using platform::KeyCombination;
namespace modifier = platform::modifier;

TEST(ShortcutTrigger, EveryKindOfKeyGetsItsKeysymName) {
  const std::pair<KeyCombination, const char*> cases[] = {
      {{"F9"}, "F9"},
      {{"F24", modifier::super}, "LOGO+F24"},
      {{"R", modifier::ctrl | modifier::alt}, "CTRL+ALT+r"},
      {{"7", modifier::ctrl | modifier::shift}, "CTRL+SHIFT+7"},
      {{"Keypad 5"}, "KP_5"},
      {{"Keypad Enter"}, "KP_Enter"},
      {{"Scroll Lock"}, "Scroll_Lock"},
      {{"Page Down", modifier::alt}, "ALT+Page_Down"},
      {{"/", modifier::ctrl}, "CTRL+slash"},
      {{"Enter", modifier::ctrl | modifier::alt | modifier::shift | modifier::super},
       "CTRL+ALT+SHIFT+LOGO+Return"},
      // None for a key without a name, or with AltGr, which has no text form.
      {{""}, ""},
      {{"F6", modifier::alt_gr}, ""},
  };
  for (const auto& [key, trigger] : cases) {
    SCOPED_TRACE(platform::combination_text(key));
    EXPECT_EQ(platform::portal::shortcut_trigger(key), trigger);
  }
}

// Every key a hotkey may be has a trigger, so that no configured key is
// turned down by the portal's listener.
TEST(ShortcutTrigger, EveryNamedKeyHasOne) {
  for (const platform::KeyName& name : platform::key_names()) {
    if (name.kind == platform::KeyKind::never) continue;
    EXPECT_NE(platform::portal::shortcut_trigger({name.name, modifier::ctrl}), "") << name.name;
  }
}

}  // namespace
