#pragma once
// A test's own X client: injects keys through XTEST and looks at the server's
// key state, beside the program's connections.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>
#include <stdexcept>

namespace test {

class X11Client {
public:
  X11Client() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the test's X display");
  }
  ~X11Client() { XCloseDisplay(display_); }
  X11Client(const X11Client&) = delete;
  X11Client& operator=(const X11Client&) = delete;

  Display* get() const { return display_; }

  KeyCode keycode(KeySym sym) const { return XKeysymToKeycode(display_, sym); }

  void key(KeySym sym, bool press) {
    XTestFakeKeyEvent(display_, keycode(sym), press ? True : False, CurrentTime);
    XSync(display_, False);
  }
  void tap(KeySym sym) {
    key(sym, true);
    key(sym, false);
  }

  bool is_code_down(KeyCode code) const {
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    return keys[code / 8] & (1 << (code % 8));
  }
  bool is_down(KeySym sym) const { return is_code_down(keycode(sym)); }

  // Whether any key at all is down on the server.
  bool any_key_down() const {
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    for (char byte : keys)
      if (byte) return true;
    return false;
  }

private:
  Display* display_;
};

}  // namespace test
