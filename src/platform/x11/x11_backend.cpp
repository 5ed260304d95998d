// The X11 input backend: RECORD for listening, XTEST for injecting.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/backends.h"
#include "platform/services.h"
#include "platform/x11/press_edges.h"
#include "platform/x11/record_listener.h"
#include "platform/x11/typed_keys.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_injector.h"

namespace platform {
namespace {

using x11::DeviceEvent;
using x11::KeyTable;

// The four texts below are handed to make_null_backend when the setup at the end falls short. This
// one serves for either of the two connections failing to open.
constexpr const char* no_display_reason =
    "Tumblewick cannot reach an X display (DISPLAY is not set, or its X server does not "
    "answer), so it cannot see your clicks and hotkeys nor click for you. Recording, hotkeys, "
    "picking and playback will not work.";
constexpr const char* no_record_reason =
    "The X server does not offer the RECORD extension, so Tumblewick cannot see your clicks "
    "and hotkeys. Recording, hotkeys, picking and playback will not work.";
constexpr const char* no_xtest_reason =
    "The X server does not offer the XTEST extension, so Tumblewick cannot click for you. "
    "Recording, hotkeys, picking and playback will not work.";
constexpr const char* neither_reason =
    "The X server offers neither the RECORD nor the XTEST extension, so Tumblewick cannot see "
    "your clicks and hotkeys nor click for you. Recording, hotkeys, picking and playback will "
    "not work.";

// Buttons 8 and up fall outside the range and are reported as clicks, like 1 to 3.
bool is_wheel(unsigned button) { return button >= 4 && button <= 7; }

// Buttons 4 to 7 are the wheel's notches: up, down, left, right.
ScrollDirection wheel_direction(unsigned button) {
  // The order of the entries is the button order, so button 6 takes index 6 - 4 = 2, which is
  // left. Callers check is_wheel first: the subtraction is unsigned, and a button below 4 would
  // wrap far past the table.
  constexpr ScrollDirection by_button[] = {ScrollDirection::up, ScrollDirection::down,
                                           ScrollDirection::left, ScrollDirection::right};
  return by_button[button - 4];
}

class X11Backend final : public InputBackend {
public:
  X11Backend(x11::DisplayPtr injector_display, x11::DisplayPtr emergency, int xtest_opcode)
      : injector_(std::move(injector_display)), emergency_(std::move(emergency)) {
    x11::arm_emergency_release(emergency_.get(), xtest_opcode);
  }

  // Held input is let go through the injector first, while both connections are still open. When
  // disarming returns true, the descriptor is closed directly and emergency_ gives up ownership,
  // so its destructor does not close the display through Xlib.
  ~X11Backend() override {
    injector_.release_held_keys();
    if (x11::disarm_emergency_release(emergency_.get())) {
      // Requests went out behind Xlib's back; shutting the connection down
      // through Xlib would wait for a reply numbered as it does not expect.
      ::close(ConnectionNumber(emergency_.release()));
    }
  }

  std::string unavailable_reason() const override { return {}; }

  std::unique_ptr<Listener> listen_mouse(MouseHandlers handlers) override {
    // MotionNotify directly follows ButtonRelease in the protocol's numbering, so widening the
    // range by one adds motion, and without on_move the server need not send it. This is read
    // before the handlers are moved into the lambda.
    const int last = handlers.on_move ? MotionNotify : ButtonRelease;
    return std::make_unique<x11::RecordListener>(
        ButtonPress, last, [h = std::move(handlers)](const DeviceEvent& event, const KeyTable&) {
          if (event.type == MotionNotify)
            return h.on_move ? h.on_move(event.x, event.y) : Listen::go_on;
          // Wheel notches arrive as a press and a release of buttons 4 to 7:
          // the press is the notch, the release says nothing more.
          if (is_wheel(event.detail)) {
            if (event.type != ButtonPress || !h.on_scroll) return Listen::go_on;
            return h.on_scroll(event.x, event.y, wheel_direction(event.detail), now());
          }
          if (!h.on_click) return Listen::go_on;
          return h.on_click(event.x, event.y, MouseButton{static_cast<int>(event.detail)},
                            event.type == ButtonPress, now());
        });
  }

  std::unique_ptr<Listener> listen_keys(KeyHandlers handlers) override {
    return std::make_unique<x11::RecordListener>(
        KeyPress, KeyRelease,
        [h = std::move(handlers)](const DeviceEvent& event, const KeyTable& keys) {
          // Only the identity leaves here; for most keys that is Key::other.
          const Key key = keys[event.detail & 0xff];
          // Auto-repeat is not filtered here: a held key can call the handler again and again,
          // unlike in listen_combinations.
          const auto& handler = event.type == KeyPress ? h.on_press : h.on_release;
          return handler ? handler(key) : Listen::go_on;
        });
  }

  // Inherits the press edges of listen_combinations, so holding a hotkey fires it once. The
  // actions run one after another on the listener's thread, and later events wait until they
  // return.
  std::unique_ptr<Listener> listen_hotkeys(std::vector<Hotkey> table) override {
    return listen_combinations([table = std::move(table)](const KeyCombination& pressed) {
      for (const Hotkey* hotkey : hotkeys_fired(table, pressed)) hotkey->action();
      return Listen::go_on;
    });
  }

  std::unique_ptr<Listener> listen_combinations(CombinationHandler on_press) override {
    // The lambda is mutable because presses carries the keys that are down from one event to the
    // next.
    return std::make_unique<x11::RecordListener>(
        KeyPress, KeyRelease,
        [on_press = std::move(on_press), presses = x11::CombinationPresses()](
            const DeviceEvent& event, const KeyTable& keys) mutable {
          // Releases never reach the handler but must be tracked: a key left marked as down would
          // have its next press taken for a repeat.
          if (event.type == KeyRelease) {
            presses.release(keys, event.detail, event.time);
            return Listen::go_on;
          }
          // With Ctrl held, pressing C first yields C with the ctrl bit; its repeats yield
          // nothing, as did the press of Ctrl itself.
          const auto pressed = presses.press(keys, event.detail, event.time);
          return pressed && on_press ? on_press(*pressed) : Listen::go_on;
        });
  }

  std::unique_ptr<Listener> listen_typing(TypingHandler on_key) override {
    // KeyTyping owns a display connection, while std::function needs a callable it can copy, hence
    // the shared pointer. It is built before the listener, so its InputError comes before any
    // recording starts.
    return std::make_unique<x11::RecordListener>(
        KeyPress, KeyRelease,
        [on_key = std::move(on_key), typing = std::make_shared<x11::KeyTyping>()](
            const DeviceEvent& event, const KeyTable& keys) {
          // Runs for releases too and even without a handler, since the held modifiers and locks
          // are followed from event to event.
          const TypedKey key = typing->on_event(event, keys, now());
          return on_key ? on_key(key) : Listen::go_on;
        });
  }

  Injector& injector() override { return injector_; }

private:
  x11::X11Injector injector_;
  x11::DisplayPtr emergency_;
};

bool has_extension(Display* display, const char* name, int* opcode) {
  int event = 0, error = 0;
  return XQueryExtension(display, name, opcode, &event, &error);
}

}  // namespace

std::unique_ptr<InputBackend> make_x11_backend() {
  x11::init_xlib();
  x11::DisplayPtr display = x11::open_display();
  if (!display) return make_null_backend(no_display_reason);
  int record_opcode = 0, xtest_opcode = 0;
  const bool has_record = has_extension(display.get(), "RECORD", &record_opcode);
  const bool has_xtest = has_extension(display.get(), "XTEST", &xtest_opcode);
  // Both extensions are required: a server with XTEST but no RECORD gets the null backend too, not
  // one that can only inject.
  if (!has_record || !has_xtest)
    return make_null_backend(!has_record && !has_xtest ? neither_reason
                             : !has_record             ? no_record_reason
                                                       : no_xtest_reason);
  x11::DisplayPtr emergency = x11::open_display();
  if (!emergency) return make_null_backend(no_display_reason);

  auto backend = std::make_unique<X11Backend>(std::move(display), std::move(emergency),
                                              xtest_opcode);
  // The exit hook is registered once per process, however many backends are made. It covers an
  // exit that does not run the backend's destructor.
  static std::once_flag exit_hook;
  std::call_once(exit_hook, [] { std::atexit([] { release_injected_keys_now(); }); });
  install_key_release_on_signals();
  return backend;
}

}  // namespace platform
