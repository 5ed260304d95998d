// Text forms of buttons and modifiers, key identities from keysyms, and the
// press edges of the hotkey listener.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "platform/x11/press_edges.h"
#include "platform/x11/x11_keys.h"

namespace {

using platform::Key;
using platform::MouseButton;

// Compares button, modifier and keysym names with tables, then plays scripted key events into two
// stateful classes. PressEdges takes a key code and a time and tells a new press from auto-repeat.
// CombinationPresses also takes a KeyTable, follows the modifiers held and returns a combination
// for a new press of an ordinary key. Each script runs through a single object, so its rows depend
// on those before them.
TEST(ButtonText, NamesTheButtonsAndOnlyTheRightOneSaysRight) {
  const std::pair<int, const char*> cases[] = {{1, "Button.left"},    {2, "Button.middle"},
                                               {3, "Button.right"},   {8, "Button.button8"},
                                               {9, "Button.button9"}, {13, "Button.button13"}};
  for (auto [number, text] : cases) {
    EXPECT_EQ(platform::button_text(MouseButton{number}), text);
    EXPECT_EQ(platform::button_text(MouseButton{number}).find("right") != std::string::npos,
              number == 3);
  }
}

TEST(ModifierName, IsTheInjectorsKeyName) {
  EXPECT_STREQ(platform::modifier_name(platform::ModifierKey::shift), "shift");
  EXPECT_STREQ(platform::modifier_name(platform::ModifierKey::ctrl), "ctrl");
  EXPECT_STREQ(platform::modifier_name(platform::ModifierKey::alt), "alt");
}

TEST(KeyForKeysym, ToldApartOnlyForModifiersAndHotkeys) {
  // Meta counts as Alt on the same side, and both ISO_Level3_Shift and Mode_switch count as AltGr.
  // Super, Caps Lock and F7 fall together with letters under other.
  const std::pair<KeySym, Key> cases[] = {
      {XK_Shift_L, Key::shift_l},    {XK_Shift_R, Key::shift_r}, {XK_Control_L, Key::ctrl_l},
      {XK_Control_R, Key::ctrl_r},   {XK_Alt_L, Key::alt_l},     {XK_Alt_R, Key::alt_r},
      {XK_Meta_L, Key::alt_l},       {XK_Meta_R, Key::alt_r},    {XK_ISO_Level3_Shift, Key::alt_gr},
      {XK_Mode_switch, Key::alt_gr}, {XK_F6, Key::f6},           {XK_F9, Key::f9},
      {XK_F7, Key::other},           {XK_a, Key::other},         {XK_Super_L, Key::other},
      {XK_Caps_Lock, Key::other},    {NoSymbol, Key::other}};
  for (auto [sym, key] : cases) EXPECT_EQ(platform::x11::key_for_keysym(sym), key) << sym;
}

TEST(PressEdges, RepeatsOfEitherKindAreNoEdges) {
  struct Event {
    bool press;
    unsigned code;
    unsigned time;
    bool edge;  // expected for a press
  };
  // A press is a repeat when its key is already down, or when its key's release came just before
  // it with the same time. So 72 released and pressed at 1530 is no edge, while released at 1700
  // and pressed at 1701 is one. At 1800 the press of 50 comes between, so 72 is an edge again
  // despite the equal times.
  const Event sequence[] = {
      {true, 72, 1000, true},    // F6 goes down
      {true, 72, 1500, false},   // repeat without release
      {false, 72, 1530, false},  // classic repeat: release and press at one time
      {true, 72, 1530, false},
      {false, 72, 1600, false},  // really released
      {true, 75, 1600, true},    // another key at that same time is its own edge
      {true, 72, 1650, true},    // pressed again
      {false, 72, 1700, false},
      {true, 72, 1701, true},    // a quick second press, a millisecond later
      {false, 72, 1800, false},  // within one millisecond, but another key came between
      {true, 50, 1800, true},
      {true, 72, 1800, true},
  };
  platform::x11::PressEdges edges;
  for (const Event& e : sequence) {
    SCOPED_TRACE(std::to_string(e.code) + "@" + std::to_string(e.time));
    // Releases carry no expectation of their own but must be passed on, as the next press is
    // judged against them.
    if (e.press)
      EXPECT_EQ(edges.press(e.code, e.time), e.edge);
    else
      edges.release(e.code, e.time);
  }
}

TEST(HotkeyKeyForKeysym, NamesKeysByTheFirstLevelAndTellModifiers) {
  namespace modifier = platform::modifier;
  struct Case {
    KeySym sym;
    const char* name;
    unsigned modifier;
  };
  // A key has a name or a modifier bit, or neither, as with Caps Lock and Menu. KP_Home and KP_7
  // are the same physical key with Num Lock off and on, and both give "Keypad 7", so a hotkey does
  // not depend on that lock. Left and right modifiers share one bit.
  const Case cases[] = {{XK_F1, "F1", 0},
                        {XK_F24, "F24", 0},
                        {XK_a, "A", 0},
                        {XK_z, "Z", 0},
                        {XK_0, "0", 0},
                        {XK_9, "9", 0},
                        {XK_Prior, "Page Up", 0},
                        {XK_Next, "Page Down", 0},
                        {XK_Pause, "Pause", 0},
                        {XK_KP_Home, "Keypad 7", 0},
                        {XK_KP_7, "Keypad 7", 0},
                        {XK_KP_Begin, "Keypad 5", 0},
                        {XK_KP_Add, "Keypad +", 0},
                        {XK_KP_Enter, "Keypad Enter", 0},
                        {XK_Return, "Enter", 0},
                        {XK_Escape, "Escape", 0},
                        {XK_backslash, "\\", 0},
                        {XK_Control_L, "", modifier::ctrl},
                        {XK_Control_R, "", modifier::ctrl},
                        {XK_Alt_L, "", modifier::alt},
                        {XK_Alt_R, "", modifier::alt},
                        {XK_Meta_L, "", modifier::alt},
                        {XK_Shift_R, "", modifier::shift},
                        {XK_Super_L, "", modifier::super},
                        {XK_Super_R, "", modifier::super},
                        {XK_ISO_Level3_Shift, "", modifier::alt_gr},
                        {XK_Caps_Lock, "", 0},
                        {XK_Menu, "", 0},
                        {NoSymbol, "", 0}};
  for (const Case& c : cases) {
    const auto key = platform::x11::hotkey_key_for_keysym(c.sym);
    // A key without a name has an empty string, not a null pointer: the check below reads its
    // first character.
    EXPECT_STREQ(key.name, c.name) << c.sym;
    EXPECT_EQ(key.modifier, c.modifier) << c.sym;
    // Every name is one of the text form's.
    if (*key.name) {
      EXPECT_NE(platform::find_key_name(key.name), nullptr) << key.name;
    }
  }
  // Marks a key whose press is to be passed over altogether, unlike Menu, whose nameless press
  // still counts in the next test.
  EXPECT_TRUE(platform::x11::hotkey_key_for_keysym(XK_Num_Lock).ignored);
}

TEST(CombinationPresses, KeysComeWithTheModifiersHeldAndRepeatsAreDropped) {
  namespace modifier = platform::modifier;
  // Keycodes of a made-up keyboard.
  enum : unsigned {
    ctrl_l = 37,
    ctrl_r = 105,
    alt_l = 64,
    super_l = 133,
    num_lock = 77,
    r = 27,
    f6 = 72,
    menu = 135
  };
  platform::x11::KeyTable keys;
  // Both Ctrl keys give the same bit, so the modifiers held have to be followed by key code:
  // clearing the bit at the first release would lose the key still down.
  keys.hotkeys[ctrl_l] = {"", modifier::ctrl};
  keys.hotkeys[ctrl_r] = {"", modifier::ctrl};
  keys.hotkeys[alt_l] = {"", modifier::alt};
  keys.hotkeys[super_l] = {"", modifier::super};
  // The third value is the ignored flag.
  keys.hotkeys[num_lock] = {"", 0, true};
  keys.hotkeys[r] = {"R"};
  keys.hotkeys[f6] = {"F6"};
  // The listener gets no press event for a key that was already down, so the table supplies it.
  // That is why the first F6 reads "Super+F6" until super_l is released at 30.
  keys.down_at_start[super_l] = true;  // held before the listener started
  keys.down_at_start[r] = true;        // not a modifier: does not count

  struct Event {
    bool press;
    unsigned code;
    unsigned time;
    const char* seen;  // for a press: the combination, or nullptr for none
  };
  // Follow Ctrl: the right key goes down at 40, the left at 150, and the right is up at 160, yet R
  // at 170 still reads "Ctrl+Alt+R". Once ctrl_l and alt_l are released at 180 and 190, R at 220
  // is bare. R was marked down at the start, but its press at 60 still counts as new.
  const Event sequence[] = {
      {true, f6, 10, "Super+F6"},
      {false, f6, 20, nullptr},
      {false, super_l, 30, nullptr},
      {true, ctrl_r, 40, nullptr},  // a modifier alone is no combination
      {true, alt_l, 50, nullptr},
      {true, r, 60, "Ctrl+Alt+R"},
      {true, r, 90, nullptr},  // auto-repeat
      {false, r, 120, nullptr},
      {true, r, 120, nullptr},  // classic auto-repeat
      {true, num_lock, 130, nullptr},
      {false, r, 140, nullptr},
      {true, ctrl_l, 150, nullptr},  // both Ctrl keys down, then the right one up
      {false, ctrl_r, 160, nullptr},
      {true, r, 170, "Ctrl+Alt+R"},
      {false, r, 175, nullptr},
      {false, ctrl_l, 180, nullptr},
      {false, alt_l, 190, nullptr},
      {true, menu, 200, ""},  // a key without a name still ends a choice
      {false, menu, 210, nullptr},
      {true, r, 220, "R"},
  };
  platform::x11::CombinationPresses presses;
  for (const Event& e : sequence) {
    SCOPED_TRACE(std::to_string(e.code) + "@" + std::to_string(e.time));
    if (!e.press) {
      // Releases end held modifiers and let a later press of the same key count, so none may be
      // skipped.
      presses.release(keys, e.code, e.time);
      continue;
    }
    const auto combination = presses.press(keys, e.code, e.time);
    // Stops on a mismatch, because the comparison below would otherwise read text from a null
    // seen.
    ASSERT_EQ(combination.has_value(), e.seen != nullptr);
    if (combination) {
      // An empty text differs from no combination: Menu returns a combination without a key name,
      // while a lone modifier returns nothing.
      EXPECT_EQ(platform::combination_text(*combination), e.seen);
    }
  }
}

}  // namespace
