// The text form of key combinations, what may be a hotkey, and which hotkeys
// a press fires.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/key_combination.h"
#include "platform/kwin/kglobalaccel_hotkeys.h"
#include "platform/wlroots/sway_hotkeys.h"

#include <Qt>

namespace {

using platform::KeyCombination;
namespace modifier = platform::modifier;

// Exercises KeyCombination, a key name with a set of modifier bits, from text to use. Text is
// parsed and written back in one fixed form, hotkey_problem judges whether a combination may
// serve, and hotkeys_fired picks the entries of a table that a press sets off. The last two tests
// translate combinations into Sway's key names and Qt key codes, where an empty string or 0 stands
// for one that cannot be expressed.
TEST(CombinationText, ReadsWhatPeopleWriteAndWritesItOneWay) {
  struct Case {
    const char* text;
    const char* read_as;  // nullptr: not a combination
  };
  // Modifiers may come in any order and case but are written as Ctrl, Alt, Shift, Super, with the
  // key last. A plus sign can belong to the key, as in "Ctrl+Keypad +", so it is not always a
  // separator; "Ctrl+" still lacks a key. A repeated modifier is refused, not merged, and so is a
  // key placed before a modifier.
  const Case cases[] = {
      {"F6", "F6"},
      {"f6", "F6"},
      {"Ctrl+Alt+R", "Ctrl+Alt+R"},
      {"alt+ctrl+r", "Ctrl+Alt+R"},
      {" Ctrl + Alt + R ", "Ctrl+Alt+R"},
      {"Super+F9", "Super+F9"},
      {"SHIFT+super+ctrl+alt+f24", "Ctrl+Alt+Shift+Super+F24"},
      {"page up", "Page Up"},
      {"Ctrl+Keypad +", "Ctrl+Keypad +"},
      {"keypad enter", "Keypad Enter"},
      {"Ctrl+\\", "Ctrl+\\"},
      {"Alt+=", "Alt+="},
      {"", nullptr},
      {"   ", nullptr},
      {"Ctrl", nullptr},
      {"Ctrl+", nullptr},
      {"+", nullptr},
      {"Ctrl+Ctrl+R", nullptr},
      {"Hyper+R", nullptr},
      {"F25", nullptr},
      {"Ctrl+Alt+Foo", nullptr},
      {"F6+Ctrl", nullptr},
  };
  for (const Case& c : cases) {
    const auto parsed = platform::parse_combination(c.text);
    if (!c.read_as) {
      EXPECT_FALSE(parsed.combination) << c.text;
      EXPECT_FALSE(parsed.error.empty()) << c.text;
      continue;
    }
    // Must stop on failure, since the next check dereferences the combination.
    ASSERT_TRUE(parsed.combination) << c.text << ": " << parsed.error;
    EXPECT_EQ(platform::combination_text(*parsed.combination), c.read_as) << c.text;
    // The written form reads back to the same combination.
    EXPECT_EQ(platform::parse_combination(c.read_as).combination, parsed.combination) << c.text;
  }
}

TEST(CombinationText, EveryKeyNameReadsBackAloneAndWithEveryModifier) {
  for (const auto& name : platform::key_names()) {
    // The sixteen masks cover the four lowest bits, from 0 for the bare key to 15 for all four
    // together.
    for (unsigned held = 0; held < 16; ++held) {
      const KeyCombination combination(name.name, held);
      const std::string text = platform::combination_text(combination);
      EXPECT_EQ(platform::parse_combination(text).combination, combination) << text;
    }
  }
}

TEST(HotkeyProblem, TypingKeysNeedCtrlAltOrSuperAndSomeKeysNeverServe) {
  struct Case {
    KeyCombination combination;
    bool allowed;
  };
  // Shift alone does not make a typing key usable: R and Shift+R are refused, Alt+Shift+R is
  // allowed. AltGr spoils even F6 and Ctrl+R, and Escape is refused with Ctrl too, whereas
  // Ctrl+Enter passes. Function and keypad keys need no modifier. An empty or unknown name is
  // refused whatever is held.
  const Case cases[] = {
      {{"F6"}, true},
      {{"F24"}, true},
      {{"Pause"}, true},
      {{"Scroll Lock"}, true},
      {{"Page Down"}, true},
      {{"Keypad 5"}, true},
      {{"Keypad Enter"}, true},
      {{"Insert", modifier::shift}, true},
      {{"R"}, false},
      {{"R", modifier::shift}, false},
      {{"R", modifier::ctrl}, true},
      {{"R", modifier::alt | modifier::shift}, true},
      {{"7", modifier::super}, true},
      {{"Space"}, false},
      {{"Enter", modifier::ctrl}, true},
      {{"Escape"}, false},
      {{"Escape", modifier::ctrl}, false},
      {{"R", modifier::ctrl | modifier::alt_gr}, false},
      {{"F6", modifier::alt_gr}, false},
      {{""}, false},
      {{"", modifier::ctrl}, false},
      {{"NoSuchKey", modifier::ctrl}, false},
  };
  for (const Case& c : cases) {
    const std::string problem = platform::hotkey_problem(c.combination);
    // An empty text means no problem; otherwise it says why the combination cannot serve.
    EXPECT_EQ(problem.empty(), c.allowed)
        << platform::combination_text(c.combination) << ": " << problem;
  }
}

TEST(HotkeysFired, ExactCombinationFirstThenTheBareKey) {
  std::vector<std::string> fired;
  auto hotkey = [&](KeyCombination key, std::string name) {
    // The name is captured by copy because the action runs after this call has returned; fired is
    // captured by reference so that all actions write to the one list.
    return platform::Hotkey{std::move(key), [&fired, name] { fired.push_back(name); }};
  };
  const std::vector<platform::Hotkey> table = {
      hotkey({"F6"}, "F6"),
      hotkey({"F6", modifier::shift}, "Shift+F6"),
      hotkey({"R", modifier::ctrl | modifier::alt}, "Ctrl+Alt+R"),
  };
  struct Case {
    KeyCombination pressed;
    std::vector<std::string> fires;
  };
  // Shift+F6 fires its own entry and not the bare F6 as well; Ctrl+F6 has no entry, so it falls
  // back to F6. The fallback reaches just entries without modifiers: Ctrl+Alt+Shift+R does not
  // fire Ctrl+Alt+R. A nameless key fires nothing.
  const Case cases[] = {
      {{"F6"}, {"F6"}},
      {{"F6", modifier::ctrl}, {"F6"}},  // a bare key fires with a modifier held
      {{"F6", modifier::shift}, {"Shift+F6"}},
      {{"R", modifier::ctrl | modifier::alt}, {"Ctrl+Alt+R"}},
      {{"R", modifier::ctrl}, {}},
      {{"R", modifier::ctrl | modifier::alt | modifier::shift}, {}},
      {{"R", modifier::ctrl | modifier::alt | modifier::alt_gr}, {}},
      {{"R"}, {}},
      {{"F9"}, {}},
      {{""}, {}},
  };
  for (const Case& c : cases) {
    fired.clear();
    // hotkeys_fired only selects; the caller runs the actions, which here append their names in
    // order.
    for (const auto* h : platform::hotkeys_fired(table, c.pressed)) h->action();
    EXPECT_EQ(fired, c.fires) << platform::combination_text(c.pressed);
  }
}

TEST(SwayKeyName, IsTheKeysymNameWithSwaysModifiers) {
  // Sway gets X keysym names, so R becomes a lower-case r, "/" becomes slash and Enter becomes
  // Return. Alt is written Mod1 and Super Mod4. A combination with AltGr has no name here.
  const std::pair<KeyCombination, const char*> cases[] = {
      {{"F6"}, "F6"},
      {{"R", modifier::ctrl | modifier::alt}, "Ctrl+Mod1+r"},
      {{"F9", modifier::super}, "Mod4+F9"},
      {{"Page Up", modifier::shift | modifier::ctrl}, "Ctrl+Shift+Page_Up"},
      {{"Delete", modifier::ctrl}, "Ctrl+Delete"},
      {{"Keypad 5"}, "KP_5"},
      {{"Keypad +"}, "KP_Add"},
      {{"/", modifier::alt}, "Mod1+slash"},
      {{"Enter", modifier::ctrl}, "Ctrl+Return"},
      {{"R", modifier::ctrl | modifier::alt_gr}, ""},
      {{""}, ""},
  };
  for (const auto& [combination, name] : cases)
    EXPECT_EQ(platform::wlroots::sway_key_name(combination), name)
        << platform::combination_text(combination);
}

TEST(KGlobalAccelKeyCode, IsTheQtKeyWithItsModifiers) {
  const std::pair<KeyCombination, int> cases[] = {
      {{"F6"}, Qt::Key_F6},
      {{"F24"}, Qt::Key_F24},
      {{"R", modifier::ctrl | modifier::alt},
       QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_R).toCombined()},
      {{"F9", modifier::super}, (Qt::Key_F9 | Qt::MetaModifier).toCombined()},
      {{"Keypad 5"}, (Qt::Key_5 | Qt::KeypadModifier).toCombined()},
      {{"Page Down", modifier::shift}, (Qt::Key_PageDown | Qt::ShiftModifier).toCombined()},
      {{"R", modifier::ctrl | modifier::alt_gr}, 0},
      {{""}, 0},
  };
  for (const auto& [combination, code] : cases)
    EXPECT_EQ(platform::kwin::qt_key_code(combination), code)
        << platform::combination_text(combination);
}

}  // namespace
