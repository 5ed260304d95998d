#pragma once
// The global input listener and the input injector.
//
// A listener observes input system-wide without taking it from the focused
// application, and calls back on a thread of its own, one call at a time.
// The injector makes synthetic clicks and modifier key strokes.
// The backend behind these interfaces is chosen at start-up for the session
// (platform/backends.h); logic code sees only this header.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/key_combination.h"

namespace platform {

// A mouse button by its number on the pointer device: 1 left, 2 middle,
// 3 right, 8 and 9 the usual side buttons. Wheel steps (4 to 7) are never
// reported as presses.
struct MouseButton {
  int number = 1;
  friend bool operator==(MouseButton, MouseButton) = default;
};
inline constexpr MouseButton left_button{1};
inline constexpr MouseButton middle_button{2};
inline constexpr MouseButton right_button{3};

// "Button.left", "Button.right", "Button.middle", and "Button.button8" for
// the others: only the right button's text contains "right".
std::string button_text(MouseButton button);

// Key identities as far as the program cares. Every key that is neither a
// modifier nor a hotkey is `other`: nothing else about it leaves the listener.
enum class Key {
  other,
  shift,
  shift_l,
  shift_r,
  ctrl,
  ctrl_l,
  ctrl_r,
  alt,
  alt_l,
  alt_r,
  alt_gr,
  f6,
  f9,
};

// What a callback answers its listener.
enum class Listen { go_on, stop };

// A turn of the wheel, one notch at a time.
enum class ScrollDirection { up, down, left, right };

struct MouseHandlers {
  // A press (pressed true) or release of a button at whole-number root
  // coordinates. `time` is when it came in, on platform::clock(): read as
  // the event arrives, before whatever handling it needs first (a round trip
  // to the compositor for the modifiers, say), so that the gaps between
  // presses are the user's own.
  std::function<Listen(int x, int y, MouseButton button, bool pressed, double time)> on_click;
  // Pointer motion; when empty, motion is not reported at all.
  std::function<Listen(int x, int y)> on_move;
  // One notch of the wheel where the pointer is, with the time it came in as
  // for on_click; when empty, the wheel is not reported at all.
  std::function<Listen(int x, int y, ScrollDirection direction, double time)> on_scroll;
};

struct KeyHandlers {
  std::function<Listen(Key key)> on_press;
  std::function<Listen(Key key)> on_release;
};

// A key press or release as a recording of keys sees it: the key by its name
// in the text form with the modifiers held at that moment ("S" with ctrl for
// Ctrl+S), and the text it types (UTF-8; empty for a key that types nothing,
// such as a modifier, a function key or a combination with Ctrl, Alt or
// Super). Only a recording that the user asked to record keys listens so.
struct TypedKey {
  KeyCombination combination;
  std::string text;
  bool pressed = true;
  double time = 0;  // when it came in, on platform::clock()
};
using TypingHandler = std::function<Listen(const TypedKey& key)>;

// A key of the hotkey table: `action` runs on the hotkey thread at each
// press edge of its key (auto-repeat of a held key does not fire again). A
// combination with modifiers fires while exactly its modifiers are held; a
// bare key fires whatever is held with it, unless another hotkey of the table
// is exactly the combination pressed.
struct Hotkey {
  KeyCombination key;
  std::function<void()> action;
};

// The hotkeys of `table` that a press of `pressed` fires, by the rule above.
std::vector<const Hotkey*> hotkeys_fired(const std::vector<Hotkey>& table,
                                         const KeyCombination& pressed);

// Each press edge of a key that is not a modifier, with the modifiers held;
// a key without a name comes with an empty name. For choosing a hotkey.
using CombinationHandler = std::function<Listen(const KeyCombination& pressed)>;

// A running listener. Ends when a callback answers Listen::stop or when stop()
// is called from another thread; the destructor stops and waits. Never destroy
// a listener from its own callback.
class Listener {
public:
  virtual ~Listener() = default;
  virtual void stop() = 0;  // from any thread but the listener's own; returns at once
  virtual void join() = 0;  // waits until the listener's thread has ended
};

// A point and a rectangle in root coordinates, the one pointer space that the
// listener reports and the injector accepts.
struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(ScreenPoint, ScreenPoint) = default;
};
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(ScreenRect, ScreenRect) = default;
};

// Modifier keys the injector can hold: "shift", "ctrl", "alt".
enum class ModifierKey { shift, ctrl, alt };
const char* modifier_name(ModifierKey key);

class Injector {
public:
  virtual ~Injector() = default;
  // Moves the pointer to (x, y) at once, then presses and releases `button`.
  virtual void click(int x, int y, MouseButton button) = 0;
  // Moves the pointer to (x, y) at once, and nothing else.
  virtual void move_pointer(int x, int y) = 0;
  // Presses and releases `button` wherever the pointer is, without moving it.
  virtual void click_at_pointer(MouseButton button) = 0;
  // Presses `button` where the pointer is and leaves it down, or lets it go.
  // A button held down is let go by release_held_keys and on every way out,
  // as a held key is.
  virtual void button_down(MouseButton button) = 0;
  virtual void button_up(MouseButton button) = 0;
  virtual void key_down(ModifierKey key) = 0;
  virtual void key_up(ModifierKey key) = 0;
  // Turns the wheel `notches` times (1 or more) where the pointer is.
  virtual void scroll(ScrollDirection direction, int notches);
  // Presses a key combination ("Ctrl+S", "Enter", "Super+Left"): the
  // modifiers, the key, then lets them go in the opposite order.
  virtual void press_keys(const KeyCombination& keys);
  // Types UTF-8 text character by character, whatever the keyboard layout;
  // throws InputError, before typing anything, with the reason when this
  // desktop cannot type some of it. Ends early, without a failure, once the
  // check given to stop_typing_when says so.
  virtual void type_text(const std::string& text);
  // What type_text asks between its characters, as a wait asks for a stop
  // request; an empty check never stops it. Set by the one thread that
  // injects, before it types.
  void stop_typing_when(std::function<bool()> stopped) { typing_stop_ = std::move(stopped); }
  // Releases every key and button that this injector pressed and has not
  // released.
  virtual void release_held_keys() noexcept = 0;
  // The monitors of the screen layout as it is now; empty when the backend
  // cannot tell, and then no point is refused for lying off every screen.
  virtual std::vector<ScreenRect> screen_layout() = 0;
  // Where the pointer is now; nothing when the backend cannot tell.
  virtual std::optional<ScreenPoint> pointer_position() = 0;

protected:
  bool typing_stopped() const { return typing_stop_ && typing_stop_(); }

private:
  std::function<bool()> typing_stop_;
};

// Raised when a listener cannot start or the injector cannot inject; the
// message says in plain words what failed and why.
class InputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A grant of remote control that the desktop hands out to last between runs
// (the desktop portal's restore token): the one kept from an earlier run, and
// what keeps the one to use next time. `keep` is called on the thread that
// starts the session, which may hold the injector: it must not wait for the
// UI thread.
struct KeptGrant {
  std::string token;
  std::function<void(const std::string& token)> keep;
};

// How much of the user's input a recording sees on a desktop.
enum class RecordingReach {
  everything,  // every press and every modifier key as it happens (X11)
  // Clicks only, through a layer over the screen that takes each press and
  // passes the click on when the button comes up: a drag arrives as a click
  // at its start, a long press as a short click, a click into an open menu
  // only closes it, and the modifiers are read at each press.
  clicks,
  none,  // nothing: the desktop lets no program see other programs' input
};

class InputBackend {
public:
  virtual ~InputBackend() = default;
  // Empty when global input works; otherwise why it cannot, in plain words.
  virtual std::string unavailable_reason() const = 0;
  // Each returns once the listener is live, or throws InputError.
  virtual std::unique_ptr<Listener> listen_mouse(MouseHandlers handlers) = 0;
  virtual std::unique_ptr<Listener> listen_keys(KeyHandlers handlers) = 0;
  virtual std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey> table) = 0;
  // Backends that cannot observe every key press (a Wayland compositor binds
  // only the keys it is given) keep this: it throws InputError.
  virtual std::unique_ptr<Listener> listen_combinations(CombinationHandler on_press);
  // Every key press and release, for a recording of keys that the user asked
  // for. Backends that cannot see other programs' keys keep this: it throws
  // InputError.
  virtual std::unique_ptr<Listener> listen_typing(TypingHandler on_key);
  virtual Injector& injector() = 0;
  // The injector's corner fail-safe is switched off at start-up. Backends that
  // have no such fail-safe keep this as a no-op so that the step stays visible.
  virtual void disable_failsafe() {}
  // What the user should know although input works: what this desktop leaves
  // out, and why. Empty when nothing is left out.
  virtual std::string session_notice() const { return {}; }
  // Whether the backend speaks to a Wayland compositor natively. The window
  // then runs as a Wayland client too, and picks go through its own overlay,
  // since no listener can see the clicks.
  virtual bool wayland_native() const { return false; }
  virtual RecordingReach recording_reach() const {
    return wayland_native() ? RecordingReach::none : RecordingReach::everything;
  }
  // What the user can do so that recording works here, where
  // recording_reach() is none and something would change that (an extension
  // to enable, say); empty otherwise.
  virtual std::string recording_hint() const { return {}; }
  // Backends that ask the desktop for remote control take the grant kept from
  // an earlier run, before the first injection; others ignore it.
  virtual void keep_grant(KeptGrant) {}
};

// The backend for this session: X11 in an X11 session; in a Wayland session
// the compositor's native one, X11 through Xwayland as the last resort;
// TUMBLEWICK_INPUT_BACKEND (x11, wlroots, kwin, gnome or null) forces one. When none can
// work, one that explains why.
std::unique_ptr<InputBackend> make_input_backend();

// No stuck keys. A key that the injector holds down stays down on the display
// server after the process has ended, so every way out releases it.

// Releases at once every key that the injector holds. Async-signal-safe: for
// signal handlers and exit paths; the running program calls the injector's
// release_held_keys() instead.
void release_injected_keys_now() noexcept;

// Handlers for SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
// SIGFPE and SIGILL that release the injected keys and then pass the signal on
// to the disposition that was in place before (by default the process ends of
// it, with the usual status). A signal that was ignored stays ignored. The
// input backend installs them; a program that wants SIGINT or SIGTERM for
// itself uninstalls them first, or installs its own handler afterwards and
// releases the keys on its way out.
void install_key_release_on_signals();
void uninstall_key_release_on_signals();

// For backends: what release_injected_keys_now() runs; must be
// async-signal-safe. nullptr when no backend can hold keys.
void set_injected_key_releaser(void (*release)() noexcept);

}  // namespace platform
