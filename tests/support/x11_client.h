#pragma once
// A test's own X client, beside the program's connections: input through
// XTEST, the server's key state, the windows on the screen and their pixels,
// and the RECORD contexts another process has live.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace test {

enum class Family { none, shift, ctrl, alt };

inline const char* family_name(Family family) {
  switch (family) {
    case Family::none: return "none";
    case Family::shift: return "shift";
    case Family::ctrl: return "ctrl";
    case Family::alt: return "alt";
  }
  return "?";
}

class X11Client {
public:
  // The display named, or DISPLAY's when the name is empty.
  explicit X11Client(const std::string& display = {})
      : display_(XOpenDisplay(display.empty() ? nullptr : display.c_str())) {
    if (!display_) throw std::runtime_error("cannot open the test's X display " + display);
    quiet_displays().add(display_);
  }
  ~X11Client() {
    XCloseDisplay(display_);
    quiet_displays().remove(display_);
  }
  X11Client(const X11Client&) = delete;
  X11Client& operator=(const X11Client&) = delete;

  Display* get() const { return display_; }

  KeyCode keycode(KeySym sym) const { return XKeysymToKeycode(display_, sym); }

  Family family_of(unsigned keycode) const {
    switch (XkbKeycodeToKeysym(display_, KeyCode(keycode), 0, 0)) {
      case XK_Shift_L:
      case XK_Shift_R: return Family::shift;
      case XK_Control_L:
      case XK_Control_R: return Family::ctrl;
      case XK_Alt_L:
      case XK_Alt_R:
      case XK_Meta_L:
      case XK_Meta_R: return Family::alt;
      default: return Family::none;
    }
  }

  void key(KeySym sym, bool press) {
    XTestFakeKeyEvent(display_, keycode(sym), press ? True : False, CurrentTime);
    XSync(display_, False);
  }
  void tap(KeySym sym) {
    key(sym, true);
    key(sym, false);
  }
  void move(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
  }
  void button(unsigned number, bool press) {
    XTestFakeButtonEvent(display_, number, press ? True : False, CurrentTime);
    XSync(display_, False);
  }
  // Moves there, presses and releases; returns when the server has the press.
  std::chrono::steady_clock::time_point click(int x, int y, unsigned number = 1) {
    move(x, y);
    button(number, true);
    const auto pressed = std::chrono::steady_clock::now();
    button(number, false);
    return pressed;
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

  // Whether the server has pointer button `number` (1 to 5) down.
  bool is_button_down(unsigned number) const {
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &root_x, &root_y, &x, &y,
                  &mask);
    return mask & (Button1Mask << (number - 1));
  }

  // The whole keyboard map as the server has it now, every keysym of every
  // keycode in order: what a program lent to a character and did not give
  // back shows as a difference.
  std::vector<KeySym> keyboard_map() const {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(display_, &min, &max);
    KeySym* syms = XGetKeyboardMapping(display_, KeyCode(min), max - min + 1, &per);
    std::vector<KeySym> map;
    if (syms) map.assign(syms, syms + (max - min + 1) * per);
    if (syms) XFree(syms);
    return map;
  }

  // Modifier families that the server has down right now.
  std::set<Family> modifiers_down() const {
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    std::set<Family> down;
    for (unsigned code = 8; code < 256; ++code)
      if (keys[code / 8] & (1 << (code % 8)))
        if (Family f = family_of(code); f != Family::none) down.insert(f);
    return down;
  }

  // The top-level windows that are mapped now, with their root rectangles.
  struct TopLevel {
    Window window;
    int x, y, width, height;
  };
  std::vector<TopLevel> top_levels() const {
    std::vector<TopLevel> shown;
    for (Window child : children()) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display_, child, &a) && a.map_state == IsViewable)
        shown.push_back({child, a.x, a.y, a.width, a.height});
    }
    return shown;
  }

  // The mapped top-level window titled `title`, or 0.
  Window find_window(const std::string& title) const {
    for (const TopLevel& shown : top_levels()) {
      char* name = nullptr;
      if (!XFetchName(display_, shown.window, &name) || !name) continue;
      const bool found = title == name;
      XFree(name);
      if (found) return shown.window;
    }
    return 0;
  }

  // Whether the input focus is `top_level` or a window inside it.
  bool has_focus(Window top_level) const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    const Window root = DefaultRootWindow(display_);
    while (focus != None && focus != PointerRoot && focus != root) {
      if (focus == top_level) return true;
      Window root_return, parent, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display_, focus, &root_return, &parent, &children, &count)) return false;
      if (children) XFree(children);
      focus = parent;
    }
    return false;
  }

  // The window's top-left corner on the root window.
  std::pair<int, int> origin(Window window) const {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
  }

  // The colour at a root point, as 0xRRGGBB.
  unsigned long pixel(int x, int y) const {
    const std::vector<unsigned long> one = pixels(x, y, 1, 1);
    return one.empty() ? 0 : one.front();
  }

  // The colours of a root rectangle, row by row.
  std::vector<unsigned long> pixels(int x, int y, int width, int height) const {
    std::vector<unsigned long> values;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, width, height, AllPlanes,
                              ZPixmap);
    if (!image) return values;
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        values.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
    return values;
  }

  // How many RECORD contexts the process `pid` has enabled on the server: a
  // listener of the program is live, and hears what comes next, from the
  // moment its context is enabled. The server tells the owner of each
  // client (X-Resource) and each context's state (RECORD).
  int live_record_contexts(pid_t pid) const {
    XResClientIdSpec every_pid{None, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display_, 1, &every_pid, &count, &ids) != Success) return 0;
    std::vector<XID> clients;
    for (long i = 0; i < count; ++i)
      if (XResGetClientPid(&ids[i]) == pid) clients.push_back(ids[i].spec.client);
    XResClientIdsDestroy(count, ids);

    // Xvfb answers nothing when asked for one type by name, so every
    // resource of the client comes back and the contexts are picked here.
    const Atom context_type = XInternAtom(display_, "RecordContext", False);
    XResResourceIdSpec every_resource{None, None};
    int live = 0;
    for (XID client : clients) {
      long found = 0;
      XResResourceSizeValue* sizes = nullptr;
      if (XResQueryResourceBytes(display_, client, 1, &every_resource, &found, &sizes) != Success)
        continue;
      for (long i = 0; i < found; ++i) {
        if (sizes[i].size.spec.type != context_type) continue;
        XRecordState* state = nullptr;
        if (XRecordGetContext(display_, sizes[i].size.spec.resource, &state) && state) {
          if (state->enabled) ++live;
          XRecordFreeState(state);
        }
      }
      XResResourceSizeValuesDestroy(found, sizes);
    }
    return live;
  }

private:
  // A window listed a moment ago can be gone by the time it is asked about
  // (a tooltip, a dialog), and Xlib's default handler would end the test. The
  // handler is the process's, shared with the program's code under test, so
  // it is installed once and passes on every error that is not the client's.
  class QuietDisplays {
  public:
    QuietDisplays() { previous_ = XSetErrorHandler(&QuietDisplays::handle); }
    void add(Display* display) {
      std::lock_guard lock(mutex_);
      displays_.insert(display);
    }
    void remove(Display* display) {
      std::lock_guard lock(mutex_);
      displays_.erase(display);
    }

  private:
    static int handle(Display* display, XErrorEvent* event) {
      QuietDisplays& self = quiet_displays();
      {
        std::lock_guard lock(self.mutex_);
        if (self.displays_.count(display)) return 0;
      }
      return self.previous_ ? self.previous_(display, event) : 0;
    }
    std::mutex mutex_;
    std::set<Display*> displays_;
    XErrorHandler previous_ = nullptr;
  };
  static QuietDisplays& quiet_displays() {
    static QuietDisplays* instance = new QuietDisplays;  // outlives every static destructor
    return *instance;
  }

  std::vector<Window> children() const {
    Window root_return, parent, *list = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &list, &count))
      return out;
    out.assign(list, list + count);
    if (list) XFree(list);
    return out;
  }

  Display* display_;
};

// A character the server's keymap lacks, put on a keycode that it leaves
// empty, for typing what the US layout cannot; the keycode is emptied again
// at the end. A program reads the new keymap when it starts listening.
class SpareKey {
public:
  SpareKey(X11Client& client, KeySym sym) : display_(client.get()) {
    int min = 0, max = 0;
    XDisplayKeycodes(display_, &min, &max);
    for (int code = max; code >= min && !code_; --code)
      if (XkbKeycodeToKeysym(display_, KeyCode(code), 0, 0) == NoSymbol) code_ = KeyCode(code);
    if (!code_) return;
    XChangeKeyboardMapping(display_, code_, 1, &sym, 1);
    XSync(display_, False);
  }
  SpareKey(const SpareKey&) = delete;
  SpareKey& operator=(const SpareKey&) = delete;
  ~SpareKey() {
    if (!code_) return;
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(display_, code_, 1, &none, 1);
    XSync(display_, False);
  }
  KeyCode code() const { return code_; }  // 0 when every keycode is taken
  void tap() const {
    XTestFakeKeyEvent(display_, code_, True, CurrentTime);
    XTestFakeKeyEvent(display_, code_, False, CurrentTime);
    XSync(display_, False);
  }

private:
  Display* display_;
  KeyCode code_ = 0;
};

}  // namespace test
