// What a recording makes of every button, the wheel, long presses, drags
// and typed keys.

#include <string>
#include <vector>

#include "capture_fixture.h"
#include "steps/json_read.h"
#include "steps/json_write.h"

namespace capture_test {
namespace {

using platform::Key;
using platform::KeyCombination;
using platform::MouseButton;
using platform::ScrollDirection;
namespace modifier = platform::modifier;

// One thing the user does, or the time that passes between two of them.
struct Act {
  // The kind decides which of the other fields perform reads: the mouse kinds use x and y, press
  // and release also use button, scroll uses direction, typed uses keys and text, key_down and
  // key_up use modifier_key, and wait uses seconds. The rest keep their defaults. The helpers
  // below fill the leading fields by position, so kind, x, y and button must stay first and in
  // this order.
  enum Kind { press, release, move, scroll, typed, key_down, key_up, wait } kind;
  int x = 0;
  int y = 0;
  int button = 1;
  ScrollDirection direction = ScrollDirection::down;
  KeyCombination keys;
  std::string text;
  Key modifier_key = Key::other;
  double seconds = 0;
};

// Buttons go by number, and the table shows how the recorder writes them: 1 is Button.left, 2
// Button.middle, 3 Button.right, 8 Button.button8 and 9 Button.button9.
Act press_at(int x, int y, int button = 1) { return {Act::press, x, y, button}; }
Act release_at(int x, int y, int button = 1) { return {Act::release, x, y, button}; }
Act move_to(int x, int y) { return {Act::move, x, y}; }
// The direction is set by name because button lies between y and direction in Act, so a fourth
// positional value would land in the button.
Act notch(int x, int y, ScrollDirection direction) {
  Act a{Act::scroll, x, y};
  a.direction = direction;
  return a;
}
// A key press as the typing listener reports it: its combination and text.
Act typed(std::string key, unsigned held, std::string text = {}) {
  // Act:: is needed here, since inside this function the plain name typed means the function
  // itself.
  Act a{Act::typed};
  // The key name may be empty. With empty text as well it stands for a modifier pressed alone,
  // which records nothing; with text it stands for a key without a name, whose text is still
  // recorded.
  a.keys = KeyCombination(std::move(key), held);
  a.text = std::move(text);
  return a;
}
Act hold_key(Key key) {
  Act a{Act::key_down};
  a.modifier_key = key;
  return a;
}
Act let_go(Key key) {
  Act a{Act::key_up};
  a.modifier_key = key;
  return a;
}
// Moves the fixture's clock when performed, so a case that spans seconds costs no real time and
// its delays come out exact to the hundredth.
Act wait(double seconds) {
  Act a{Act::wait};
  a.seconds = seconds;
  return a;
}

// One row of the table. The expected text is parsed and written again before the comparison, so
// its line breaks and spacing are free.
struct ActionCase {
  const char* name;
  std::vector<Act> acts;
  const char* expected;  // the recorded steps as the script file holds them
};

class RecordedActions : public CaptureTest, public testing::WithParamInterface<ActionCase> {
protected:
  // Feeds one act to the fake input on the test's own thread. A step is in the list once the call
  // returns, which is why the tests can look at the list without waiting.
  void perform(const Act& a) {
    switch (a.kind) {
      case Act::press: input.press(a.x, a.y, MouseButton{a.button}); break;
      case Act::release: input.release(a.x, a.y, MouseButton{a.button}); break;
      // Moves matter only between a press and its release. In the Ctrl Drag case the move from
      // (10, 10) to (13, 13) is about 4.2 pixels and still counts as jitter, while (40, 40) starts
      // the drag. The hold is the time before that move, 0.5 + 0.2 = 0.7, and the second spent
      // dragging is left out of it. The next press then comes 0.5 + 0.2 + 1.0 = 1.7 after this
      // one.
      case Act::move: input.move(a.x, a.y); break;
      // Notches merge when the direction is the same, the place is within five pixels and the gap
      // is at most 0.3 s. In the merging case the third notch is exactly 5 pixels off (3 across, 4
      // down) and 0.3 s late, so it still joins, and the step keeps the first notch's place. The
      // fourth comes 0.31 s later and starts a step whose delay counts from the first notch of the
      // step before: 0.25 + 0.3 + 0.31 = 0.86.
      case Act::scroll: input.scroll(a.x, a.y, a.direction); break;
      case Act::typed:
        // A typed key goes down with its text and comes up without it. Only the first event may
        // leave a trace: "H" and "i" send four events and must give the single text "Hi".
        input.type_key({a.keys, a.text, true, 0});
        input.type_key({a.keys, {}, false, 0});
        break;
      case Act::key_down: input.key_press(a.modifier_key); break;
      case Act::key_up: input.key_release(a.modifier_key); break;
      // Time passing while a button is down becomes a hold only beyond a third of a second: 0.3 s
      // leaves a plain click, 0.75 s is kept, and 2.004 s is written as 2.0. The delay of the next
      // step still counts from the press, not from the release.
      case Act::wait: clock.advance(a.seconds); break;
    }
  }
};

// Writes the steps with the same writer that the expected text goes through, so the test can
// compare two strings and a failure shows both scripts in full.
std::string as_script(const std::vector<steps::ClickStep>& recorded) {
  steps::Array list;
  for (const auto& step : recorded) list.push_back(step);
  return steps::write_json(steps::Value(std::move(list)));
}

TEST_P(RecordedActions, BecomeTheStepsThatReplayThem) {
  const auto& c = GetParam();
  // The recorder asks this function which combinations to leave out. The typing case sends F6
  // alone and F9 with Shift, and neither may appear, nor may they part the "o" before them from
  // the "k" after them: the step reads "ok".
  capture::set_keys_not_recorded([] {
    return std::vector<KeyCombination>{KeyCombination("F6"), KeyCombination("F9")};
  });
  // The keys switch has to be on before the recording starts, or the typed acts would reach no
  // listener.
  window.update([](auto& s) { s.record_keys = true; });
  // Typed steps carry a place too, the pointer's. They show (50, 60) until the case clicks at
  // (300, 200), and that place from then on.
  input.fake_injector().put_pointer(50, 60);
  press_record_button();  // the worker's first tick has taken 0.1 s
  for (const Act& a : c.acts) perform(a);

  const auto expected = steps::read_json(c.expected);
  // Stops at a row whose JSON does not parse and prints it, so that a slip in the table is not
  // taken for a recording error.
  ASSERT_TRUE(expected.ok) << c.expected;
  // This compares every member of every step, so a hold, a "to" or an extra step that the row does
  // not list fails as well.
  EXPECT_EQ(as_script(current_steps()), steps::write_json(expected.value));
  // The window must show one row for each step, also after notches or characters were merged into
  // a step that already had its row.
  EXPECT_EQ(window.state().rows.size(), current_steps().size());
  // The function set above belongs to the capture module, not to the fixture, so it is taken back
  // here; otherwise later tests would lose their F6 and F9 keys too.
  capture::set_keys_not_recorded({});
}

// Every case starts 0.1 s into the recording, hence the first delay of 0.1. Acts without a wait
// between them happen at the same clock reading and give 0.0. When several modifiers or buttons
// follow each other, each hold_key needs its let_go, or the modifier would colour the next click
// as well; where one is missing, the following click is a right click, which ignores Shift, or
// there is none.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordedActions,
    testing::Values(
        ActionCase{
            "EveryButtonAsItself",
            {press_at(10, 20, 2), release_at(10, 20, 2), hold_key(Key::ctrl_l), press_at(11, 21, 8),
             release_at(11, 21, 8), let_go(Key::ctrl_l), hold_key(Key::alt_r), press_at(12, 22, 9),
             release_at(12, 22, 9), let_go(Key::alt_r), hold_key(Key::shift_l), press_at(13, 23, 2),
             release_at(13, 23, 2), press_at(14, 24, 3), release_at(14, 24, 3),
             // No action plays an eleventh button.
             press_at(15, 25, 11), release_at(15, 25, 11)},
            R"([
  {"x": 10, "y": 20, "button": "Button.middle", "action_type": "Middle Click", "delay_before_this_click": 0.1},
  {"x": 11, "y": 21, "button": "Button.button8", "action_type": "Ctrl Back Click", "delay_before_this_click": 0.0},
  {"x": 12, "y": 22, "button": "Button.button9", "action_type": "Alt Forward Click", "delay_before_this_click": 0.0},
  {"x": 13, "y": 23, "button": "Button.middle", "action_type": "Shift Middle Click", "delay_before_this_click": 0.0},
  {"x": 14, "y": 24, "button": "Button.right", "action_type": "Right Click", "delay_before_this_click": 0.0}
])"},
        ActionCase{
            "WheelNotchesAtOnePlaceMerge",
            {notch(100, 100, ScrollDirection::down), wait(0.25),
             notch(100, 100, ScrollDirection::down), wait(0.3),
             notch(103, 104, ScrollDirection::down),
             // Too late after the last notch: a step of its own.
             wait(0.31), notch(103, 104, ScrollDirection::down),
             // Another way, then another place.
             notch(103, 104, ScrollDirection::up), notch(103, 110, ScrollDirection::up),
             notch(103, 110, ScrollDirection::left), notch(103, 110, ScrollDirection::right),
             // A click between two notches parts them.
             press_at(103, 110), release_at(103, 110), notch(103, 110, ScrollDirection::right)},
            R"([
  {"x": 100, "y": 100, "action_type": "Scroll Down", "delay_before_this_click": 0.1, "amount": 3},
  {"x": 103, "y": 104, "action_type": "Scroll Down", "delay_before_this_click": 0.86, "amount": 1},
  {"x": 103, "y": 104, "action_type": "Scroll Up", "delay_before_this_click": 0.0, "amount": 1},
  {"x": 103, "y": 110, "action_type": "Scroll Up", "delay_before_this_click": 0.0, "amount": 1},
  {"x": 103, "y": 110, "action_type": "Scroll Left", "delay_before_this_click": 0.0, "amount": 1},
  {"x": 103, "y": 110, "action_type": "Scroll Right", "delay_before_this_click": 0.0, "amount": 1},
  {"x": 103, "y": 110, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.0},
  {"x": 103, "y": 110, "action_type": "Scroll Right", "delay_before_this_click": 0.0, "amount": 1}
])"},
        ActionCase{"AHundredNotchesMakeAFullStep",
                   [] {
                     // A step holds at most 100 notches. The 101st therefore starts a second step,
                     // and its delay counts from the first notch: 100 waits of 0.01 s make 1.0.
                     std::vector<Act> acts;
                     for (int i = 0; i < 101; ++i) {
                       acts.push_back(notch(5, 5, ScrollDirection::up));
                       // Far below the 0.3 s that parts notches, so only the full step can split
                       // the row.
                       acts.push_back(wait(0.01));
                     }
                     return acts;
                   }(),
                   R"([
  {"x": 5, "y": 5, "action_type": "Scroll Up", "delay_before_this_click": 0.1, "amount": 100},
  {"x": 5, "y": 5, "action_type": "Scroll Up", "delay_before_this_click": 1.0, "amount": 1}
])"},
        ActionCase{"APressHeldLongerThanAThirdOfASecondKeepsItsHold",
                   {press_at(30, 30), wait(0.3), release_at(30, 30), press_at(31, 31, 3),
                    wait(0.75), release_at(33, 34, 3), hold_key(Key::shift_r), press_at(32, 32, 8),
                    wait(2.004), release_at(32, 32, 8)},
                   R"([
  {"x": 30, "y": 30, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.1},
  {"x": 31, "y": 31, "button": "Button.right", "action_type": "Right Click", "delay_before_this_click": 0.3, "hold": 0.75},
  {"x": 32, "y": 32, "button": "Button.button8", "action_type": "Shift Back Click", "delay_before_this_click": 0.75, "hold": 2.0}
])"},
        ActionCase{"PressAndReleaseFartherThanFivePixelsDrag",
                   {press_at(200, 200), move_to(230, 240), release_at(300, 250),
                    // Exactly five pixels off is still a click.
                    press_at(200, 200), release_at(203, 204),
                    // The press waits, jitters within five pixels, then moves.
                    hold_key(Key::ctrl_r), press_at(10, 10), wait(0.5), move_to(13, 13), wait(0.2),
                    move_to(40, 40), wait(1.0), release_at(400, 20), let_go(Key::ctrl_r),
                    // A drag that moves at once keeps no hold however long it lasts.
                    hold_key(Key::alt_l), press_at(50, 50), move_to(60, 60), wait(2.0),
                    release_at(90, 90), let_go(Key::alt_l),
                    // The middle button does not drag: it clicks where it was pressed.
                    press_at(70, 70, 2), move_to(100, 100), release_at(100, 100, 2)},
                   R"([
  {"x": 200, "y": 200, "button": "Button.left", "action_type": "Drag", "delay_before_this_click": 0.1, "to": {"x": 300, "y": 250}},
  {"x": 200, "y": 200, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.0},
  {"x": 10, "y": 10, "button": "Button.left", "action_type": "Ctrl Drag", "delay_before_this_click": 0.0, "hold": 0.7, "to": {"x": 400, "y": 20}},
  {"x": 50, "y": 50, "button": "Button.left", "action_type": "Alt Drag", "delay_before_this_click": 1.7, "to": {"x": 90, "y": 90}},
  {"x": 70, "y": 70, "button": "Button.middle", "action_type": "Middle Click", "delay_before_this_click": 2.0}
])"},
        ActionCase{
            "TypedCharactersInARowMakeOneTypeStep",
            {typed("H", modifier::shift, "H"), typed("I", 0, "i"),
             // A modifier alone is no step.
             typed("", modifier::shift), typed("S", modifier::ctrl), wait(0.2), typed("Enter", 0),
             typed("E", modifier::alt_gr, "\u20ac"), typed("Space", 0, " "),
             // A key that has no name of its own still types.
             typed("", 0, "\u00fc"), press_at(300, 200), release_at(300, 200), typed("O", 0, "o"),
             // The hotkeys are never recorded, alone or with modifiers.
             typed("F6", 0), typed("F9", modifier::shift), typed("K", 0, "k"),
             typed("F4", modifier::alt), typed("Left", modifier::super)},
            R"([
  {"x": 50, "y": 60, "action_type": "Type", "delay_before_this_click": 0.1, "text": "Hi"},
  {"x": 50, "y": 60, "action_type": "Key", "delay_before_this_click": 0.0, "keys": "Ctrl+S"},
  {"x": 50, "y": 60, "action_type": "Key", "delay_before_this_click": 0.2, "keys": "Enter"},
  {"x": 50, "y": 60, "action_type": "Type", "delay_before_this_click": 0.0, "text": "\u20ac \u00fc"},
  {"x": 300, "y": 200, "button": "Button.left", "action_type": "Left Click", "delay_before_this_click": 0.0},
  {"x": 300, "y": 200, "action_type": "Type", "delay_before_this_click": 0.0, "text": "ok"},
  {"x": 300, "y": 200, "action_type": "Key", "delay_before_this_click": 0.0, "keys": "Alt+F4"},
  {"x": 300, "y": 200, "action_type": "Key", "delay_before_this_click": 0.0, "keys": "Super+Left"}
])"}),
    [](const testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

// ---- the keys switch ---------------------------------------------------------

struct SwitchCase {
  const char* name;
  bool record_keys;
  // How many typing listeners must be live once the recording runs. With the switch off none is
  // opened at all, so keys are not merely filtered out later.
  int typing_listeners;
  // The test presses a plain A and then Ctrl+S. Switched on, that makes two steps, a typed
  // character and a key combination, which do not merge.
  std::size_t steps;
  const char* status;
};

class KeysSwitch : public CaptureTest, public testing::WithParamInterface<SwitchCase> {};

// The switch is set before the start, and the listener count and the status text are read while
// the recording is still running.
TEST_P(KeysSwitch, DecidesWhetherAnyKeyLeavesTheListener) {
  const auto& c = GetParam();
  window.update([&](auto& s) { s.record_keys = c.record_keys; });
  press_record_button();
  EXPECT_EQ(input.live_typing_listeners(), c.typing_listeners);
  EXPECT_EQ(window.state().status, c.status);
  input.type_key({KeyCombination("A"), "a", true, 0});
  input.type_key({KeyCombination("S", modifier::ctrl), "", true, 0});
  EXPECT_EQ(current_steps().size(), c.steps);
  capture::stop_recording(false);
  release_gate();
  // The worker gives up its listener on its own thread after the gate opens, so the count is
  // awaited instead of read once.
  EXPECT_TRUE(eventually([&] { return input.live_typing_listeners() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeysSwitch,
    testing::Values(SwitchCase{"Off", false, 0, 0,
                               "Recording... click around, then press Stop Recording"},
                    SwitchCase{"On", true, 1, 2,
                               "Recording clicks and keys... click around, then press Stop "
                               "Recording. What you type, passwords included, is saved in a "
                               "file only you can read."}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

using KeyRecording = CaptureTest;

TEST_F(KeyRecording, WithoutATypingListenerTheStatusSaysClicksOnlyAndWhy) {
  window.update([](auto& s) { s.record_keys = true; });
  // A backend that cannot see other programs' keys keeps the base version.
  class ClicksOnly final : public platform::InputBackend {
  public:
    // Wraps the fixture's fake and passes on everything but typing, so input sent to the fake
    // still reaches the recorder and the fake's counters stay valid.
    explicit ClicksOnly(platform::fake::FakeInputBackend& fake) : fake_(fake) {}
    std::string unavailable_reason() const override { return {}; }
    std::unique_ptr<platform::Listener> listen_mouse(platform::MouseHandlers h) override {
      return fake_.listen_mouse(std::move(h));
    }
    std::unique_ptr<platform::Listener> listen_keys(platform::KeyHandlers h) override {
      return fake_.listen_keys(std::move(h));
    }
    std::unique_ptr<platform::Listener> listen_hotkeys(std::vector<platform::Hotkey> t) override {
      return fake_.listen_hotkeys(std::move(t));
    }
    platform::Injector& injector() override { return fake_.injector(); }

  private:
    // Only borrowed: the fake belongs to the fixture and outlives this local object.
    platform::fake::FakeInputBackend& fake_;
  } clicks_only(input);
  // Must come before the start, since the recording takes its listeners from these services. It is
  // declared after clicks_only and so is destroyed first, which keeps the services from pointing
  // at a dead backend.
  test::ScopedServices only{{&ui, &window, &clicks_only, &clock, random.get()}};
  press_record_button();
  // The text is the one for clicks alone although the switch is on: it follows what is really
  // being listened to, not the setting.
  EXPECT_EQ(window.state().status, "Recording... click around, then press Stop Recording");
  ui.drain();  // the notice, which the recording's thread posted to the window's
  const auto notices = window.state().notices;
  // An ASSERT, because the next line reads the first notice.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("keys cannot be recorded here"), std::string::npos) << notices[0];
  EXPECT_EQ(input.live_typing_listeners(), 0);
  // Losing the keys must not cost the clicks.
  input.click(5, 5);
  EXPECT_EQ(current_steps().size(), 1u);
  capture::stop_recording(false);
}

// Ctrl+C in the terminal stops a command-line recording; the key listener
// saw it first, and that step goes. A Ctrl+C that did not stop stays.
TEST_F(KeyRecording, TheKeysThatStoppedTheRecordingAreDropped) {
  struct Case {
    std::optional<KeyCombination> stopped_by;
    std::size_t kept;
  };
  // Each round records an "x" and then Ctrl+C, two steps. Stopped by Ctrl+C, the last step matches
  // and goes, which leaves 1. With no combination given, or with Ctrl+D, which the last step does
  // not match, both stay.
  const Case cases[] = {{KeyCombination("C", modifier::ctrl), 1},
                        {std::nullopt, 2},
                        {KeyCombination("D", modifier::ctrl), 2}};
  window.update([](auto& s) { s.record_keys = true; });
  for (const Case& c : cases) {
    press_record_button();
    input.type_key({KeyCombination("X"), "x", true, 0});
    input.type_key({KeyCombination("C", modifier::ctrl), "", true, 0});
    const auto outcome = capture::stop_recording(false, c.stopped_by);
    // The count reported to the caller is taken after the drop, so it agrees with the list.
    EXPECT_EQ(outcome.steps, c.kept);
    EXPECT_EQ(current_steps().size(), c.kept);
    release_gate();
    // The old worker has to be gone before the next round, so that each round starts with no
    // recording thread left over.
    EXPECT_TRUE(eventually([] { return capture::recording_workers_running() == 0; }));
  }
}

// A step changed by an edit while it was still growing (the button still
// down, the wheel still turning) stays as the user made it.
TEST_F(KeyRecording, AnEditMadeMeanwhileIsNotUndoneByTheGesturesEnd) {
  // Changes the newest step inside with_list, as an edit from elsewhere would, while the recorder
  // may still hold on to that step as its current gesture.
  const auto edit_last = [](const char* member, steps::Value value) {
    steps::with_list([&](steps::StepList& list) { list.back()->set(member, std::move(value)); });
  };
  press_record_button();
  input.press(10, 10);
  // The step exists as soon as the button goes down, so there is something to edit before the
  // release.
  edit_last("action_type", "Right Click");
  clock.advance(1.0);
  // One second and 190 pixels after the press, this release would normally turn the step into a
  // drag. As the step has been edited, it gets neither a "to" nor a hold.
  input.release(200, 10);
  input.scroll(50, 50, ScrollDirection::down);
  edit_last("amount", 7);
  // Same place, same direction and no time gone, so this notch would normally join the last step.
  // That step now says 7 instead of the recorder's own 1, so the notch starts a third step and the
  // 7 stays.
  input.scroll(50, 50, ScrollDirection::down);

  const auto recorded = current_steps();
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(*recorded[0].find("action_type"), steps::Value("Right Click"));
  EXPECT_FALSE(recorded[0].contains("to"));
  EXPECT_FALSE(recorded[0].contains("hold"));
  EXPECT_EQ(*recorded[1].find("amount"), steps::Value(7));
  EXPECT_EQ(*recorded[2].find("amount"), steps::Value(1));
}

}  // namespace
}  // namespace capture_test
