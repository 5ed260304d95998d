// The X11 backend against a private Xvfb: what the listeners see of injected
// input, the hotkeys, and how listeners end.

#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/input.h"
#include "support/poll.h"
#include "support/private_xvfb.h"
#include "support/x11_client.h"

using namespace std::chrono_literals;
using platform::Key;
using platform::Listen;
using platform::ModifierKey;
using platform::MouseButton;

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a Key that
// lacks a name here. The "?" at the end is for a value outside the enumerators.
const char* key_name(Key key) {
  switch (key) {
    case Key::other: return "other";
    case Key::shift: return "shift";
    case Key::shift_l: return "shift_l";
    case Key::shift_r: return "shift_r";
    case Key::ctrl: return "ctrl";
    case Key::ctrl_l: return "ctrl_l";
    case Key::ctrl_r: return "ctrl_r";
    case Key::alt: return "alt";
    case Key::alt_l: return "alt_l";
    case Key::alt_r: return "alt_r";
    case Key::alt_gr: return "alt_gr";
    case Key::f6: return "f6";
    case Key::f9: return "f9";
  }
  return "?";
}

// What the listeners saw, in the order their callbacks ran.
class EventLog {
public:
  // Appends and notifies under the mutex, so a thread waiting in `wait_for` sees whole entries in
  // one agreed order, even when two listeners write to the same log.
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    changed_.notify_all();
  }
  // Waits until there are `count` entries; returns them all.
  std::vector<std::string> wait_for(size_t count, std::chrono::milliseconds timeout = 3s) {
    // `count` is a minimum and the wait gives up at the timeout, so the result may be longer or
    // shorter than asked. Callers compare the whole vector, which makes both a missing and a
    // surplus entry show up. The entries stay in the log.
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return entries_.size() >= count; });
    return entries_;
  }
  // Empties the log under the lock, so the next case counts from zero again. An entry that arrives
  // after this belongs to the next case.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
  }

  // The handlers capture `this`, so the log must outlive the listener that gets them. The tests
  // declare the log before the listener, and the listener is therefore destroyed first. A left
  // press at 6,7 is logged as "press Button.left 6,7".
  platform::MouseHandlers mouse_handlers(bool with_motion = false) {
    platform::MouseHandlers handlers;
    handlers.on_click = [this](int x, int y, MouseButton button, bool pressed, double) {
      add((pressed ? "press " : "release ") + platform::button_text(button) + " " +
          std::to_string(x) + "," + std::to_string(y));
      return Listen::go_on;
    };
    // Without this, `on_move` stays empty. A click also moves the pointer, and its "move" entry
    // would otherwise count towards the two entries that the click tests wait for.
    if (with_motion)
      handlers.on_move = [this](int x, int y) {
        add("move " + std::to_string(x) + "," + std::to_string(y));
        return Listen::go_on;
      };
    return handlers;
  }
  // The order of the two lambdas matters: the first is the press handler and the second the
  // release handler. Both hold `this`, with the same lifetime rule as the mouse handlers.
  platform::KeyHandlers key_handlers() {
    return {[this](Key key) {
              add(std::string("down ") + key_name(key));
              return Listen::go_on;
            },
            [this](Key key) {
              add(std::string("up ") + key_name(key));
              return Listen::go_on;
            }};
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// Counts how often a hotkey's action has run. The count is never reset, so `wait_for` takes a
// total since construction, not a number of further calls. It returns the count reached, even
// after a timeout, while `value` reads it without waiting and suits only a moment when all
// relevant events are known to have arrived.
class Counter {
public:
  void bump() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  int wait_for(int count, std::chrono::milliseconds timeout = 3s) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return count_ >= count; });
    return count_;
  }
  int value() {
    std::lock_guard lock(mutex_);
    return count_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// The result includes "." and "..", and for /proc/self/fd also the descriptor that opendir itself
// holds. That surplus is the same at each call, so two results can be compared, but one alone is
// not an exact count. A directory that cannot be opened gives 0.
size_t entries_in(const char* dir) {
  size_t count = 0;
  if (DIR* d = opendir(dir)) {
    while (readdir(d)) ++count;
    closedir(d);
  }
  return count;
}

// One server and one backend serve all tests of the suite, so a key left down or a changed server
// setting carries over to the next test.
class X11Input : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::PrivateXvfb();
    // The raw pointer owns the backend from here on; TearDownTestSuite deletes it.
    backend_ = platform::make_input_backend().release();
  }
  static void TearDownTestSuite() {
    // The backend goes before the server, the reverse of set-up, so that it never outlives the
    // display it is connected to.
    delete backend_;
    delete xvfb_;
  }
  // A fatal failure here keeps the test body from running, so a missing extension shows up as its
  // reason and not as a row of timeouts.
  void SetUp() override { ASSERT_EQ(backend_->unavailable_reason(), ""); }

  platform::InputBackend& backend() { return *backend_; }
  platform::Injector& injector() { return backend_->injector(); }

  static inline test::PrivateXvfb* xvfb_ = nullptr;
  static inline platform::InputBackend* backend_ = nullptr;
};

TEST_F(X11Input, InjectedClickIsSeenAtItsPointWithItsButton) {
  struct Case {
    MouseButton button;
    int x, y;
  };
  // The cases take in the origin, a far point and the buttons 8 and 9, which lie beyond the
  // wheel's 4 to 7 and must still count as ordinary buttons.
  const Case cases[] = {{platform::left_button, 10, 20},
                        {platform::right_button, 1279, 1023},
                        {platform::middle_button, 0, 0},
                        {MouseButton{8}, 640, 512},
                        {MouseButton{9}, 3, 1000}};
  EventLog log;
  auto listener = backend().listen_mouse(log.mouse_handlers());
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::button_text(c.button));
    injector().click(c.x, c.y, c.button);
    const std::string where = " " + std::to_string(c.x) + "," + std::to_string(c.y);
    const std::string text = platform::button_text(c.button);
    EXPECT_EQ(log.wait_for(2),
              (std::vector<std::string>{"press " + text + where, "release " + text + where}));
    // Without this, the next case's `wait_for(2)` would be satisfied at once by the entries of
    // this one.
    log.take();
  }
}

TEST_F(X11Input, WheelStepsAreNeitherPressesNorReleases) {
  EventLog log;
  auto listener = backend().listen_mouse(log.mouse_handlers());
  for (int wheel = 4; wheel <= 7; ++wheel) injector().click(5, 5, MouseButton{wheel});
  // The left click comes after the wheel steps on the same connection: once
  // it is seen, any wheel step would have been seen before it.
  injector().click(6, 7, platform::left_button);
  // `wait_for` returns everything logged so far, so a wheel step taken for a press would stand in
  // front of these two entries and break the comparison.
  EXPECT_EQ(log.wait_for(2),
            (std::vector<std::string>{"press Button.left 6,7", "release Button.left 6,7"}));
}

TEST_F(X11Input, MotionIsReportedWhenAsked) {
  EventLog log;
  auto listener = backend().listen_mouse(log.mouse_handlers(true));
  injector().click(321, 123, platform::left_button);
  // One click gives three entries here: the move to the point, the press and the release. The size
  // is asserted before indexing, because a timeout can return fewer.
  auto seen = log.wait_for(3);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "move 321,123");
  EXPECT_EQ(seen[1], "press Button.left 321,123");
}

// Both listeners write to one log; each injected operation is waited for
// before the next, as playback paces its own.
TEST_F(X11Input, ModifierWrappedClickIsSeenInOrder) {
  struct Case {
    ModifierKey key;
    const char* seen_as;
  };
  const Case cases[] = {
      {ModifierKey::shift, "shift_l"}, {ModifierKey::ctrl, "ctrl_l"}, {ModifierKey::alt, "alt_l"}};
  EventLog log;
  auto keys = backend().listen_keys(log.key_handlers());
  auto mouse = backend().listen_mouse(log.mouse_handlers());
  // The awaited totals grow within a case: 1 after the modifier goes down, 3 after the click's
  // press and release, 4 after the modifier comes up. The listeners are separate, so without these
  // waits the order of their entries in the shared log would not be settled. Only the last result
  // is compared, as it holds all four.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen_as);
    injector().key_down(c.key);
    log.wait_for(1);
    injector().click(50, 60, platform::left_button);
    log.wait_for(3);
    injector().key_up(c.key);
    EXPECT_EQ(log.wait_for(4), (std::vector<std::string>{
                                   std::string("down ") + c.seen_as, "press Button.left 50,60",
                                   "release Button.left 50,60", std::string("up ") + c.seen_as}));
    log.take();
  }
}

TEST_F(X11Input, KeysAreToldApartByTheirFirstKeysym) {
  struct Case {
    KeySym sym;
    const char* seen_as;
  };
  const Case cases[] = {{XK_Shift_L, "shift_l"},
                        {XK_Shift_R, "shift_r"},
                        {XK_Control_L, "ctrl_l"},
                        {XK_Control_R, "ctrl_r"},
                        {XK_Alt_L, "alt_l"},
                        {XK_Alt_R, "alt_r"},
                        {XK_ISO_Level3_Shift, "alt_gr"},
                        {XK_Mode_switch, "alt_gr"},
                        {XK_F6, "f6"},
                        {XK_F9, "f9"},
                        {XK_a, "other"},
                        {XK_Return, "other"},
                        {XK_F5, "other"},
                        {XK_space, "other"}};
  test::X11Client client;
  // The keyboard data of Debian 13 on gives the server's US layout no
  // Mode_switch key: it goes on a spare keycode, as a layout with it has it,
  // before the listener reads the keymap.
  std::map<KeySym, std::unique_ptr<test::SpareKey>> added;
  for (const Case& c : cases)
    if (client.keycode(c.sym) == 0) added[c.sym] = std::make_unique<test::SpareKey>(client, c.sym);
  EventLog log;
  auto listener = backend().listen_keys(log.key_handlers());
  for (const Case& c : cases) {
    SCOPED_TRACE(XKeysymToString(c.sym));
    if (const auto spare = added.find(c.sym); spare != added.end()) {
      ASSERT_NE(spare->second->code(), 0) << "no spare keycode on the test server";
      spare->second->tap();
    } else {
      client.tap(c.sym);
    }
    EXPECT_EQ(log.wait_for(2), (std::vector<std::string>{std::string("down ") + c.seen_as,
                                                         std::string("up ") + c.seen_as}));
    log.take();
  }
}

TEST_F(X11Input, HotkeyFiresWhileAnotherClientHasTheFocusAndStillReachesIt) {
  test::X11Client client;
  Display* d = client.get();
  Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 200, 0, 0, 0);
  // StructureNotifyMask brings the MapNotify awaited below, and KeyPressMask the F6 press that the
  // window must still receive.
  XSelectInput(d, window, KeyPressMask | StructureNotifyMask);
  XMapWindow(d, window);
  // XNextEvent blocks, and the comma expression ends the loop at MapNotify. The wait is needed
  // because XSetInputFocus fails with BadMatch on a window that is not yet viewable.
  for (XEvent e; XNextEvent(d, &e), e.type != MapNotify;) {
  }
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  // Makes sure the server has handled the focus change before F6 is injected.
  XSync(d, False);

  Counter f6;
  auto listener = backend().listen_hotkeys({{Key::f6, [&] { f6.bump(); }}});
  client.tap(XK_F6);
  EXPECT_EQ(f6.wait_for(1), 1);

  bool window_got_f6 = false;
  EXPECT_TRUE(test::eventually(
      [&] {
        XEvent e;
        // Takes key presses off the window's queue until one has F6's keycode. The flag lies
        // outside the lambda, so a press found in one poll is not lost in the next.
        while (!window_got_f6 && XCheckTypedWindowEvent(d, window, KeyPress, &e))
          window_got_f6 = e.xkey.keycode == client.keycode(XK_F6);
        return window_got_f6;
      },
      3s));
  XDestroyWindow(d, window);
  XSync(d, False);
}

TEST_F(X11Input, HeldHotkeyFiresOnlyAtItsPressEdge) {
  test::X11Client client;
  Counter f6, f9;
  auto listener = backend().listen_hotkeys(
      {{Key::f6, [&] { f6.bump(); }}, {Key::f9, [&] { f9.bump(); }}});
  // Repeats as detectable auto-repeat delivers them: presses, no release.
  for (int i = 0; i < 5; ++i) client.key(XK_F6, true);
  // Five presses and this one release make up a single hold, which must count once. The release
  // arms the hotkey for its next press.
  client.key(XK_F6, false);
  // A second, real press. A release and a press in the same server millisecond
  // are how classic auto-repeat looks, so a person's press comes later.
  std::this_thread::sleep_for(20ms);
  client.tap(XK_F6);
  // Other keys fire nothing; a modifier held with F6 does not stop it.
  for (KeySym other : {XK_a, XK_F5, XK_F7, XK_Return}) client.tap(other);
  client.key(XK_Shift_L, true);
  client.tap(XK_F6);
  client.key(XK_Shift_L, false);
  // F9 comes after every F6 event on the same connection.
  client.tap(XK_F9);
  // F9 serves as the end marker: once its action has run, the F6 events before it have been
  // handled, and `value` can be read without a wait.
  ASSERT_EQ(f9.wait_for(1), 1);
  // One for the five-press hold, one for the second press and one for the press with Shift held
  // make 3.
  EXPECT_EQ(f6.value(), 3);
}

TEST_F(X11Input, CombinationFiresWithExactlyItsModifiersLeftOrRight) {
  test::X11Client client;
  using platform::KeyCombination;
  namespace modifier = platform::modifier;
  Counter combination, f8;
  auto listener = backend().listen_hotkeys(
      {{KeyCombination("R", modifier::ctrl | modifier::alt), [&] { combination.bump(); }},
       {KeyCombination("F8"), [&] { f8.bump(); }}});
  // Presses the modifiers in the given order, taps the key while they are down and releases them
  // in reverse, so each call starts and ends with no key held.
  auto with_held = [&](std::vector<KeySym> held, KeySym key) {
    for (KeySym m : held) client.key(m, true);
    client.tap(key);
    for (auto it = held.rbegin(); it != held.rend(); ++it) client.key(*it, false);
  };
  // R alone and, on the next line, R with only Ctrl lack a modifier of Ctrl+Alt+R, so neither
  // fires.
  with_held({}, XK_r);
  with_held({XK_Control_L}, XK_r);
  with_held({XK_Alt_L, XK_Control_L}, XK_r);  // fires: the order of the modifiers is free
  with_held({XK_Control_R, XK_Alt_R}, XK_r);  // fires: right keys alike
  // All the needed modifiers are down, but the extra Shift makes the set a different one: the
  // match is exact, not "at least".
  with_held({XK_Control_L, XK_Alt_L, XK_Shift_L}, XK_r);
  // The right modifiers with the wrong key must not fire either.
  with_held({XK_Control_L, XK_Alt_L}, XK_t);
  with_held({XK_Control_L}, XK_F8);  // a bare hotkey fires with a modifier held
  with_held({}, XK_F8);
  // F8 is tapped last, so its second firing marks the end of the sequence, and the combination's
  // count is final by then.
  ASSERT_EQ(f8.wait_for(2), 2);
  EXPECT_EQ(combination.value(), 2);
}

TEST_F(X11Input, ModifierHeldBeforeTheListenerStartsCounts) {
  test::X11Client client;
  // Super goes down before there is a listener to see the press, so the listener has to learn the
  // modifier's state in some way other than from that event.
  client.key(XK_Super_L, true);
  Counter super_f9, f8;
  auto listener = backend().listen_hotkeys(
      {{platform::KeyCombination("F9", platform::modifier::super), [&] { super_f9.bump(); }},
       {platform::KeyCombination("F8"), [&] { f8.bump(); }}});
  client.tap(XK_F9);
  client.key(XK_Super_L, false);
  client.tap(XK_F9);  // Super is up now
  client.tap(XK_F8);
  ASSERT_EQ(f8.wait_for(1), 1);
  // Only the first F9 came with Super down. A count of 2 would mean that the release of Super was
  // missed, and 0 that the earlier press was.
  EXPECT_EQ(super_f9.value(), 1);
}

TEST_F(X11Input, HotkeyHeldUnderServerAutoRepeatFiresOnce) {
  test::X11Client client;
  Display* d = client.get();
  XAutoRepeatOn(d);
  // Repeats start after 50 ms and come every 10 ms.
  XkbSetAutoRepeatRate(d, XkbUseCoreKbd, 50, 10);
  XSync(d, False);
  EventLog raw;
  Counter f6, f9;
  auto keys = backend().listen_keys(raw.key_handlers());
  auto hotkeys = backend().listen_hotkeys(
      {{Key::f6, [&] { f6.bump(); }}, {Key::f9, [&] { f9.bump(); }}});
  client.key(XK_F6, true);
  // With a delay of 50 ms and an interval of 10 ms, a hold of 300 ms leaves room for about (300 -
  // 50) / 10 = 25 repeats, far more than the two presses needed below.
  std::this_thread::sleep_for(300ms);
  client.key(XK_F6, false);
  client.tap(XK_F9);
  ASSERT_EQ(f9.wait_for(1), 1);
  int presses = 0;
  // Four is the least there can be: F6 down and up, then F9 down and up. With repeats, the first
  // four entries may already all be F6 presses, so the sum is a lower bound and not the full
  // number.
  for (const auto& entry : raw.wait_for(4)) presses += entry == "down f6";
  // With a single press, a hotkey count of 1 would say nothing about repeats, so the test is
  // skipped and not passed.
  if (presses < 2) GTEST_SKIP() << "this X server does not repeat keys held through XTEST";
  std::printf("held F6: %d presses seen by the key listener\n", presses);
  EXPECT_EQ(f6.value(), 1);
}

// The enumerators must keep the values 0 to 2, because the cycle test below casts `cycle % 3` to a
// Kind.
enum class Kind { mouse, keys, hotkeys };

// Starts a listener of the given kind whose callbacks do nothing and never end it, so that it ends
// only through `stop` or its destructor.
std::unique_ptr<platform::Listener> start(platform::InputBackend& backend, Kind kind) {
  switch (kind) {
    case Kind::mouse:
      return backend.listen_mouse(
          {[](int, int, MouseButton, bool, double) { return Listen::go_on; },
           [](int, int) { return Listen::go_on; }});
    case Kind::keys: return backend.listen_keys({[](Key) { return Listen::go_on; }, {}});
    case Kind::hotkeys: return backend.listen_hotkeys({{Key::f6, [] {}}});
  }
  return nullptr;
}

TEST_F(X11Input, StopFromAnotherThreadEndsTheListenerPromptly) {
  for (Kind kind : {Kind::mouse, Kind::keys, Kind::hotkeys}) {
    auto listener = start(backend(), kind);
    // Some traffic first, so that the listener is not only idle.
    injector().click(100, 100, platform::left_button);
    std::thread other([&] { listener->stop(); });
    const auto t0 = std::chrono::steady_clock::now();
    // The helper thread refers to `listener` by reference, so it is joined before the loop
    // destroys the listener. The join after it waits for the listener's own end, and both waits
    // fall within the time measured.
    other.join();
    listener->join();
    const auto took = std::chrono::steady_clock::now() - t0;
    std::printf("listener %d ended %.3f ms after stop()\n", static_cast<int>(kind),
                std::chrono::duration<double, std::milli>(took).count());
    EXPECT_LT(took, 1s);
  }
}

TEST_F(X11Input, CallbackEndsItsListener) {
  // Atomic because the callback may add to it while the test is on another thread. `presses +=
  // pressed` adds 1 for a press and 0 for a release.
  std::atomic<int> presses = 0;
  auto listener = backend().listen_mouse({[&](int, int, MouseButton, bool pressed, double) {
                                            presses += pressed;
                                            return pressed ? Listen::stop : Listen::go_on;
                                          },
                                          {}});
  injector().click(10, 10, platform::left_button);
  // The join runs on a thread of its own so that the test can put a limit of three seconds on it.
  auto ended = std::async(std::launch::async, [&] { listener->join(); });
  ASSERT_EQ(ended.wait_for(3s), std::future_status::ready);
  // Sent only after the listener is known to have ended. If callbacks still ran, this press would
  // raise the count to 2.
  injector().click(11, 11, platform::left_button);
  EXPECT_EQ(presses.load(), 1);  // nothing after the press that ended it
}

TEST_F(X11Input, StartAndStopCyclesLeaveNoThreadOrConnectionBehind) {
  // One cycle first: Xlib and the C library set up their own things once.
  start(backend(), Kind::mouse).reset();
  const size_t threads = entries_in("/proc/self/task");
  const size_t fds = entries_in("/proc/self/fd");
  for (int cycle = 0; cycle < 100; ++cycle) {
    // The kind repeats every three cycles and the way of ending every two, so within six cycles
    // each kind ends both by `stop` and by the destructor alone.
    auto listener = start(backend(), static_cast<Kind>(cycle % 3));
    if (cycle % 2) listener->stop();  // the other half by the destructor alone
  }
  // Equality is strict on purpose: one thread or descriptor left over in 100 cycles is enough to
  // fail. What `entries_in` adds of its own is in both numbers and cancels out.
  EXPECT_EQ(entries_in("/proc/self/task"), threads);
  EXPECT_EQ(entries_in("/proc/self/fd"), fds);
}

TEST_F(X11Input, KeysHeldByAFailedSequenceAreReleased) {
  test::X11Client client;
  for (ModifierKey key : {ModifierKey::shift, ModifierKey::ctrl, ModifierKey::alt}) {
    SCOPED_TRACE(platform::modifier_name(key));
    injector().key_down(key);
    // Shows that the key really is down, without which the last check of the loop could pass with
    // nothing to release.
    ASSERT_TRUE(client.any_key_down());
    // No pointer has a button 200: the server refuses it.
    EXPECT_THROW(injector().click(5, 5, MouseButton{200}), platform::InputError);
    // The failed click leaves the modifier held, since throwing does not release it here; this
    // call is what a sequence relies on after an error.
    injector().release_held_keys();
    EXPECT_FALSE(client.any_key_down());
  }
}

}  // namespace
