#pragma once
// Synthetic input through XTEST, on a private connection.

#include <X11/Xlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/release_guard.h"
#include "platform/x11/x11_display.h"

namespace platform::x11 {

class X11Injector final : public Injector {
public:
  // `display` offers XTEST (the backend checked it).
  explicit X11Injector(DisplayPtr display);
  ~X11Injector() override;  // releases what it still holds

  void click(int x, int y, MouseButton button) override;
  void move_pointer(int x, int y) override;
  void click_at_pointer(MouseButton button) override;
  void button_down(MouseButton button) override;
  void button_up(MouseButton button) override;
  void key_down(ModifierKey key) override;
  void key_up(ModifierKey key) override;
  void scroll(ScrollDirection direction, int notches) override;
  void press_keys(const KeyCombination& keys) override;
  void type_text(const std::string& text) override;
  void release_held_keys() noexcept override;
  std::vector<ScreenRect> screen_layout() override;
  std::optional<ScreenPoint> pointer_position() override;

private:
  KeyCode keycode_for(ModifierKey key);
  // Where a keysym sits in the keyboard map as it is now: its keycode and
  // whether Shift makes it; a spare keycode mapped to it for the moment when
  // the map has none.
  struct Stroke {
    KeyCode code = 0;
    bool shift = false;
  };
  class KeyMap;
  // Marks and unmarks it as held; the guard is told by the caller, a batch at a time.
  void fake_key(KeyCode code, bool pressed);
  // Presses and releases `strokes` in order, Shift with those that take it,
  // and waits for the server: the guard hears of the keys before they go
  // down and after they are up. Returns false when a stop ended it early.
  bool strike(const std::vector<Stroke>& strokes, KeyCode shift);
  void finish(const char* call);  // waits for the server; throws on its error

  std::mutex mutex_;  // one operation at a time on the connection
  DisplayPtr display_;
  ReleaseGuard guard_;  // made with the injector, started at its first press
  std::vector<KeyCode> held_;
  std::vector<unsigned> held_buttons_;
  // The monitors as last read, and when: RandR is three round trips, too
  // dear to ask at every click of a fast script.
  std::vector<ScreenRect> layout_;
  double layout_read_at_ = -1.0;
  bool layout_watched_ = false;
};

// The release of last resort: on `display`, a connection that nothing else
// uses, release_injected_keys_now() writes XTEST key releases for every held
// key and button straight to the socket, which is async-signal-safe where Xlib is not.
// Arming replaces an earlier arming; disarm only when `display` is the armed one.
void arm_emergency_release(Display* display, int xtest_opcode);
// Whether the emergency connection was written to behind Xlib's back (then it
// can only be closed, not shut down through Xlib).
bool disarm_emergency_release(Display* display);

}  // namespace platform::x11
