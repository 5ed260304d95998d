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

TEST(ButtonText, NamesTheButtonsAndOnlyTheRightOneSaysRight) {
  const std::pair<int, const char*> cases[] = {
      {1, "Button.left"},     {2, "Button.middle"},   {3, "Button.right"},
      {8, "Button.button8"},  {9, "Button.button9"},  {13, "Button.button13"}};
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
  const std::pair<KeySym, Key> cases[] = {
      {XK_Shift_L, Key::shift_l},   {XK_Shift_R, Key::shift_r},
      {XK_Control_L, Key::ctrl_l},  {XK_Control_R, Key::ctrl_r},
      {XK_Alt_L, Key::alt_l},       {XK_Alt_R, Key::alt_r},
      {XK_Meta_L, Key::alt_l},      {XK_Meta_R, Key::alt_r},
      {XK_ISO_Level3_Shift, Key::alt_gr}, {XK_Mode_switch, Key::alt_gr},
      {XK_F6, Key::f6},             {XK_F9, Key::f9},
      {XK_F7, Key::other},          {XK_a, Key::other},
      {XK_Super_L, Key::other},     {XK_Caps_Lock, Key::other},
      {NoSymbol, Key::other}};
  for (auto [sym, key] : cases) EXPECT_EQ(platform::x11::key_for_keysym(sym), key) << sym;
}

TEST(PressEdges, RepeatsOfEitherKindAreNoEdges) {
  struct Event {
    bool press;
    unsigned code;
    unsigned time;
    bool edge;  // expected for a press
  };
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
    if (e.press)
      EXPECT_EQ(edges.press(e.code, e.time), e.edge);
    else
      edges.release(e.code, e.time);
  }
}

}  // namespace
