// The X11 backend's listeners for a recording: the wheel's notches, and the
// keys and text that a recording of keys sees, against a private Xvfb.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input.h"
#include "support/private_xvfb.h"
#include "support/x11_client.h"

using namespace std::chrono_literals;

namespace {

// Collects what the listener's callbacks report and hands it to the test in one piece. The mutex
// guards the entries, since callbacks and the test may be on different threads. Tests declare it
// before the listener whose callbacks refer to it, so that it is destroyed after that listener.
class SeenLog {
public:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    changed_.notify_all();
  }
  // Waits up to five seconds for `count` entries, then moves out whatever is there, be it fewer or
  // more, and leaves the log empty. Callers must therefore expect a short result after a timeout.
  std::vector<std::string> take(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return entries_.size() >= count; });
    return std::exchange(entries_, {});
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// Also the base of X11Typing, which shares these static pointers. Googletest runs suites one after
// another, and each suite's set-up assigns the pointers anew, so the two suites do not use the
// same server.
class X11RecordingListeners : public testing::Test {
protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::PrivateXvfb();
    backend_ = platform::make_input_backend().release();
  }
  static void TearDownTestSuite() {
    // The backend is deleted while its server still runs.
    delete backend_;
    delete xvfb_;
  }
  void SetUp() override { ASSERT_EQ(backend_->unavailable_reason(), ""); }

  static inline test::PrivateXvfb* xvfb_ = nullptr;
  static inline platform::InputBackend* backend_ = nullptr;
};

const char* direction_name(platform::ScrollDirection direction) {
  switch (direction) {
    case platform::ScrollDirection::up: return "up";
    case platform::ScrollDirection::down: return "down";
    case platform::ScrollDirection::left: return "left";
    case platform::ScrollDirection::right: return "right";
  }
  return "?";
}

TEST_F(X11RecordingListeners, EachWheelNotchIsOneScrollAndNoPress) {
  SeenLog log;
  platform::MouseHandlers handlers;
  handlers.on_click = [&](int x, int y, platform::MouseButton button, bool pressed, double) {
    log.add((pressed ? "press " : "release ") + platform::button_text(button) + " " +
            std::to_string(x) + "," + std::to_string(y));
    return platform::Listen::go_on;
  };
  handlers.on_scroll = [&](int x, int y, platform::ScrollDirection direction, double time) {
    // A scroll whose time is not positive gets a suffix that no expected entry has, so the plain
    // string comparison also checks that a time was reported.
    log.add(std::string("scroll ") + direction_name(direction) + " " + std::to_string(x) + "," +
            std::to_string(y) + (time > 0 ? "" : " without a time"));
    return platform::Listen::go_on;
  };
  auto listener = backend_->listen_mouse(std::move(handlers));
  test::X11Client client;
  // A wheel notch carries the pointer's position, so the pointer is placed first; that is why the
  // scrolls are expected at 40,50.
  client.move(40, 50);
  // Buttons 4 to 7 stand for up, down, left and right. The 5 comes twice to show that two equal
  // notches stay two scrolls and are not merged.
  for (unsigned wheel : {4u, 5u, 5u, 6u, 7u}) {
    client.button(wheel, true);
    client.button(wheel, false);
  }
  // An ordinary click at another point ends the sequence: five scrolls, a press and a release make
  // the seven entries awaited. A wheel button reported as a press would come before it and spoil
  // the comparison.
  client.click(41, 52, 2);
  EXPECT_EQ(log.take(7),
            (std::vector<std::string>{"scroll up 40,50", "scroll down 40,50", "scroll down 40,50",
                                      "scroll left 40,50", "scroll right 40,50",
                                      "press Button.middle 41,52", "release Button.middle 41,52"}));
}

// Turns a key event into one comparable string: the combination's text, then the typed text in
// quotes, as in "press Shift+I 'I'". An event without a key name is written "(no name)", and
// modifiers held at that moment are noted without saying which.
std::string seen_as(const platform::TypedKey& key) {
  const auto& c = key.combination;
  std::string name = c.key.empty() ? "(no name)" : platform::combination_text(c);
  if (c.key.empty() && c.modifiers) name += " with modifiers";
  return std::string(key.pressed ? "press " : "release ") + name + " '" + key.text + "'";
}

struct TypingCase {
  const char* name;
  // Plays the key strokes of the case. It must leave all keys up, which the test checks at the
  // end.
  std::function<void(test::X11Client&, const test::SpareKey&)> hand;
  // Has an entry for each press, the modifiers' own included, but not for the closing Escape,
  // which the test adds to the count itself.
  std::vector<std::string> presses;  // what the listener reports of the presses
};

class X11Typing : public X11RecordingListeners, public testing::WithParamInterface<TypingCase> {};

TEST_P(X11Typing, ReportsTheCombinationAndTheTextOfEachPress) {
  const auto& c = GetParam();
  test::X11Client client;
  test::SpareKey euro(client, XK_EuroSign);  // before the listener reads the keymap
  // A code of 0 would mean that no key was found for the euro sign.
  ASSERT_NE(euro.code(), 0);
  SeenLog log;
  auto listener = backend_->listen_typing([&](const platform::TypedKey& key) {
    // A release never carries text: only presses type.
    if (!key.pressed && !key.text.empty()) log.add("release with text " + key.text);
    if (key.pressed) log.add(seen_as(key));
    return platform::Listen::go_on;
  });
  c.hand(client, euro);
  // A last Escape marks the end: every press before it has been reported.
  client.tap(XK_Escape);
  // One more than the case lists, for the Escape. If a press goes missing, the wait runs into its
  // timeout and the shorter list is compared.
  auto seen = log.take(c.presses.size() + 1);
  // `back` and `pop_back` need at least one entry, so an empty log has to end the test here.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "press Escape ''");
  // With the marker removed, the rest must match the case's list exactly, so a surplus press fails
  // as well.
  seen.pop_back();
  EXPECT_EQ(seen, c.presses);
  EXPECT_FALSE(client.any_key_down());
}

// Holds the given keys over one tap and releases them in reverse order. The listener sees a press
// for each held key and one for the tapped key, so a chord with one modifier adds two entries to
// the expected list.
void chord(test::X11Client& client, std::vector<KeySym> held, KeySym key) {
  for (KeySym sym : held) client.key(sym, true);
  client.tap(key);
  for (auto it = held.rbegin(); it != held.rend(); ++it) client.key(*it, false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, X11Typing,
    testing::Values(
        TypingCase{"Letters",
                   [](test::X11Client& c, const test::SpareKey&) {
                     c.tap(XK_h);
                     chord(c, {XK_Shift_L}, XK_i);
                     c.tap(XK_1);
                     chord(c, {XK_Shift_R}, XK_1);
                   },
                   // A modifier's own press has no name and types nothing.
                   {"press H 'h'", "press (no name) ''", "press Shift+I 'I'", "press 1 '1'",
                    "press (no name) ''", "press Shift+1 '!'"}},
        TypingCase{"CapsLockAsTheServerKeepsIt",
                   [](test::X11Client& c, const test::SpareKey&) {
                     // Each tap of Caps Lock toggles the state that the server keeps, so the tap
                     // itself reports nothing but an unnamed press. With the lock on, A types 'A'
                     // and Shift+A types 'a', while the combination still names Shift only where
                     // it is held.
                     c.tap(XK_Caps_Lock);
                     c.tap(XK_a);
                     chord(c, {XK_Shift_L}, XK_a);
                     // The server is shared by the cases of the suite, so a lock left on would
                     // change the letters of a later one. The plain 'a' after it confirms that it
                     // is off.
                     c.tap(XK_Caps_Lock);  // as it was
                     c.tap(XK_a);
                   },
                   {"press (no name) ''", "press A 'A'", "press (no name) ''", "press Shift+A 'a'",
                    "press (no name) ''", "press A 'a'"}},
        TypingCase{
            "CommandsTypeNothing",
            [](test::X11Client& c, const test::SpareKey&) {
              chord(c, {XK_Control_L}, XK_s);
              chord(c, {XK_Alt_L}, XK_F4);
              // Two modifiers give two unnamed presses. Ctrl goes down with nothing held, but
              // Shift goes down while Ctrl is held, hence "(no name) with modifiers" for the
              // second one only.
              chord(c, {XK_Control_R, XK_Shift_L}, XK_z);
              c.tap(XK_Return);
              c.tap(XK_BackSpace);
              c.tap(XK_Tab);
              c.tap(XK_F6);
            },
            {"press (no name) ''", "press Ctrl+S ''", "press (no name) ''", "press Alt+F4 ''",
             "press (no name) ''", "press (no name) with modifiers ''", "press Ctrl+Shift+Z ''",
             "press Enter ''", "press Backspace ''", "press Tab ''", "press F6 ''"}},
        TypingCase{"SpaceAndACharacterOfAnotherLayout",
                   [](test::X11Client& c, const test::SpareKey& euro) {
                     c.tap(XK_space);
                     // The opposite of the commands above: the key has text but no name, so a
                     // character can be recorded even where no combination can be.
                     euro.tap();
                     c.tap(XK_KP_Enter);
                   },
                   {"press Space ' '", "press (no name) '\u20ac'", "press Keypad Enter ''"}}),
    [](const testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

}  // namespace
