#include "platform/x11/x11_injector.h"

#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xtestproto.h>
#include <X11/keysym.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/typed_text.h"
#include "platform/x11/raw_requests.h"

namespace platform::x11 {
namespace {

// Lock-free state read by signal handlers.
std::atomic<int> emergency_fd{-1};
std::atomic<int> emergency_opcode{0};
std::atomic<bool> emergency_written{false};
std::atomic<bool> key_is_held[256];
std::atomic<bool> button_is_held[256];
std::atomic<int> lent_width[256];  // the keymap row's width of a lent keycode, or 0

// A layout older than this is read again even without a RandR event: a
// monitor set with xrandr --setmonitor sends none.
constexpr double LAYOUT_LIFETIME = 1.0;

// How long a borrowed keycode keeps its character after its last stroke. A
// client reads the new map when the mapping's notice reaches it, which can be
// after a restore that follows at once: it would then find nothing on the key.
constexpr auto MAP_SETTLE = std::chrono::milliseconds(200);

// How long a batch of typed characters should take, from its first key to
// the server's answer: a stop request waits for the batch under way, and each
// batch costs a round trip.
constexpr double BATCH_SECONDS = 0.002;
// Characters of a batch written before its first flush.
constexpr std::size_t EARLY_FLUSH = 8;

double seconds_now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void emergency_release() noexcept {
  const int fd = emergency_fd.load();
  if (fd < 0) return;
  const int opcode = emergency_opcode.load();
  bool any = false;
  for (int code = 0; code < 256; ++code) {
    if (key_is_held[code].exchange(false)) {
      raw::fake_release(fd, opcode, KeyRelease, code);
      any = true;
    }
    if (button_is_held[code].exchange(false)) {
      raw::fake_release(fd, opcode, ButtonRelease, code);
      any = true;
    }
  }
  // A keycode lent to a character would type it in place of nothing until
  // the server restarts.
  for (int code = 0; code < 256; ++code)
    if (const int width = lent_width[code].exchange(0)) {
      raw::clear_keycode(fd, code, width);
      any = true;
    }
  if (!any) return;
  emergency_written = true;
  raw::await_round_trip(fd);
  // The server has it all: the guard has nothing left to do, and must not
  // release what someone else may press from now on.
  if (const int guard = release_guard_socket(); guard >= 0) {
    const ReleaseGuard::Note clear{ReleaseGuard::Word::all_clear, 0};
    [[maybe_unused]] const ssize_t sent = ::send(guard, &clear, sizeof clear, MSG_NOSIGNAL);
  }
}

// The guard's line: an X connection of its own, on which it writes raw
// requests once the program has gone.
void release_on_guard_line(const GuardLine& line, const GuardHeld& held) noexcept {
  const int opcode = static_cast<int>(line.ids[0]);
  for (int code = 0; code < 256; ++code) {
    if (held.keys[code]) raw::fake_release(line.fd, opcode, KeyRelease, code);
    if (held.buttons[code]) raw::fake_release(line.fd, opcode, ButtonRelease, code);
  }
  for (int code = 0; code < 256; ++code)
    if (held.lent[code]) raw::clear_keycode(line.fd, code, held.lent[code]);
  raw::await_round_trip(line.fd, static_cast<int>(held.read_from_server % 32));
}

std::optional<GuardLine> open_guard_line() {
  // Never closed through Xlib, which would speak on it: the guard has it.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(display, "XTEST", &opcode, &event, &error)) {
    XCloseDisplay(display);
    return std::nullopt;
  }
  // Nothing of Xlib's may be left to come on it.
  XSync(display, False);
  // Kept, never freed: freeing goes through XCloseDisplay, a round trip.
  static auto* given = new std::vector<Display*>;
  given->push_back(display);
  GuardLine line;
  line.fd = ConnectionNumber(display);
  line.ids[0] = static_cast<std::uint32_t>(opcode);
  line.release = release_on_guard_line;
  return line;
}

}  // namespace

void arm_emergency_release(Display* display, int xtest_opcode) {
  // Nothing may be left to arrive on it but the answer that the release waits for.
  XSync(display, False);
  emergency_opcode = xtest_opcode;
  emergency_fd = ConnectionNumber(display);
  set_injected_key_releaser(emergency_release);
}

bool disarm_emergency_release(Display* display) {
  int fd = ConnectionNumber(display);
  if (emergency_fd.compare_exchange_strong(fd, -1)) set_injected_key_releaser(nullptr);
  return emergency_written.load();
}

// The keyboard map as the server has it, read once per operation; characters
// that it lacks are lent a spare keycode (one that no key of the layout uses)
// and the map is given back when this ends.
class X11Injector::KeyMap {
public:
  KeyMap(Display* display, ReleaseGuard& guard) : display_(display), guard_(guard) {
    XDisplayKeycodes(display, &min_, &max_);
    const int count = max_ - min_ + 1;
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(min_), count, &per_);
    if (!syms || per_ < 1) {
      if (syms) XFree(syms);
      throw InputError("Cannot press keys: XGetKeyboardMapping failed.");
    }
    // The plain level of every key first, so that a character sitting on a
    // key of its own is not typed with Shift on another.
    for (int level = 0; level < std::min(per_, 2); ++level)
      for (int i = 0; i < count; ++i)
        if (const KeySym sym = syms[i * per_ + level]; sym != NoSymbol)
          places_.try_emplace(sym, Stroke{static_cast<KeyCode>(min_ + i), level == 1});
    for (int i = 0; i < count; ++i) {
      bool empty = true;
      for (int level = 0; level < per_; ++level)
        empty = empty && syms[i * per_ + level] == NoSymbol;
      // Keycodes below 8 never reach a client; XTEST refuses them.
      if (empty && min_ + i >= 8) spare_.push_back(static_cast<KeyCode>(min_ + i));
    }
    XFree(syms);
  }
  ~KeyMap() { give_back(); }
  KeyMap(const KeyMap&) = delete;
  KeyMap& operator=(const KeyMap&) = delete;

  // Whether stroke_for(sym) can place it without giving back what is lent,
  // which would take the character from a key pressed but not yet sent.
  bool places_at_once(KeySym sym) const { return places_.count(sym) > 0 || !spare_.empty(); }

  Stroke stroke_for(KeySym sym, const char* what) {
    if (auto found = places_.find(sym); found != places_.end()) return found->second;
    if (spare_.empty()) give_back();
    if (spare_.empty())
      throw InputError(std::string("Cannot type ") + what +
                       ": the keyboard layout has no key for it and no spare keycode to lend it.");
    const KeyCode code = spare_.back();
    spare_.pop_back();
    // Alone on a key, a letter becomes its lower case with the upper one on
    // Shift: the same on both levels, it is the letter asked for.
    KeySym mapped[2] = {sym, sym};
    // Told before the map changes, so that no way out can miss it; emptied
    // at the width the server keeps.
    guard_.tell({ReleaseGuard::Word::lent, code, static_cast<std::uint8_t>(per_)});
    lent_width[code] = per_;
    XChangeKeyboardMapping(display_, code, 2, mapped, 1);
    lent_.push_back(code);
    places_[sym] = Stroke{code, false};
    return places_[sym];
  }

  // Returns every lent keycode to the map, once the clients have had time to
  // read the map with them (MAP_SETTLE).
  void give_back() noexcept {
    if (lent_.empty()) return;
    XSync(display_, False);
    std::this_thread::sleep_for(MAP_SETTLE);
    std::vector<KeySym> none(static_cast<std::size_t>(per_), NoSymbol);
    for (KeyCode code : lent_) {
      XChangeKeyboardMapping(display_, code, per_, none.data(), 1);
      spare_.push_back(code);
    }
    for (auto it = places_.begin(); it != places_.end();)
      it = std::find(lent_.begin(), lent_.end(), it->second.code) != lent_.end() ? places_.erase(it)
                                                                                 : std::next(it);
    XSync(display_, False);
    take_error(display_);
    std::vector<ReleaseGuard::Note> returned;
    for (KeyCode code : lent_) {
      lent_width[code] = 0;
      returned.push_back({ReleaseGuard::Word::returned, code});
    }
    guard_.tell(returned);
    lent_.clear();
  }

private:
  Display* display_;
  ReleaseGuard& guard_;
  int min_ = 8, max_ = 255, per_ = 1;
  std::unordered_map<KeySym, Stroke> places_;
  std::vector<KeyCode> spare_;
  std::vector<KeyCode> lent_;
};

namespace {

KeySym keysym_of(char32_t c) {
  if (c == '\n') return XK_Return;
  if (c == '\t') return XK_Tab;
  return xkb_utf32_to_keysym(c);
}

std::string character_text(char32_t c) {
  std::string text;
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xc0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xe0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    text += static_cast<char>(0xf0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (c & 0x3f));
  }
  return "'" + text + "'";
}

}  // namespace

X11Injector::X11Injector(DisplayPtr display)
    : display_(std::move(display)), guard_(open_guard_line) {}

X11Injector::~X11Injector() { release_held_keys(); }

void X11Injector::finish(const char* call) {
  if (auto error = sync_and_take_error(display_.get()); !error.empty())
    throw InputError(std::string("Cannot inject input: ") + call + " failed: " + error);
}

KeyCode X11Injector::keycode_for(ModifierKey key) {
  KeySym sym = key == ModifierKey::shift  ? XK_Shift_L
               : key == ModifierKey::ctrl ? XK_Control_L
                                          : XK_Alt_L;
  KeyCode code = XKeysymToKeycode(display_.get(), sym);
  if (code == 0)
    throw InputError(std::string("Cannot inject input: the keyboard layout has no ") +
                     modifier_name(key) + " key.");
  return code;
}

void X11Injector::click(int x, int y, MouseButton button) {
  std::lock_guard lock(mutex_);
  Display* display = display_.get();
  // Screen -1: the screen the pointer is on; root coordinates as the listener
  // reports them.
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display, static_cast<unsigned>(button.number), True, CurrentTime);
  XTestFakeButtonEvent(display, static_cast<unsigned>(button.number), False, CurrentTime);
  finish("XTestFakeButtonEvent");
}

void X11Injector::move_pointer(int x, int y) {
  std::lock_guard lock(mutex_);
  XTestFakeMotionEvent(display_.get(), -1, x, y, CurrentTime);
  finish("XTestFakeMotionEvent");
}

void X11Injector::click_at_pointer(MouseButton button) {
  std::lock_guard lock(mutex_);
  Display* display = display_.get();
  XTestFakeButtonEvent(display, static_cast<unsigned>(button.number), True, CurrentTime);
  XTestFakeButtonEvent(display, static_cast<unsigned>(button.number), False, CurrentTime);
  finish("XTestFakeButtonEvent");
}

void X11Injector::button_down(MouseButton button) {
  std::lock_guard lock(mutex_);
  const auto number = static_cast<unsigned>(button.number);
  if (number == 0 || number > 255)
    throw InputError("Cannot inject input: there is no button " + std::to_string(number) + ".");
  // Marked before it goes down, so that no way out can miss it.
  button_is_held[number] = true;
  if (std::find(held_buttons_.begin(), held_buttons_.end(), number) == held_buttons_.end())
    held_buttons_.push_back(number);
  guard_.tell({ReleaseGuard::Word::button_down, static_cast<std::uint16_t>(number)});
  XTestFakeButtonEvent(display_.get(), number, True, CurrentTime);
  finish("XTestFakeButtonEvent");
}

void X11Injector::button_up(MouseButton button) {
  std::lock_guard lock(mutex_);
  const auto number = static_cast<unsigned>(button.number);
  XTestFakeButtonEvent(display_.get(), number, False, CurrentTime);
  finish("XTestFakeButtonEvent");
  held_buttons_.erase(std::remove(held_buttons_.begin(), held_buttons_.end(), number),
                      held_buttons_.end());
  if (number > 0 && number < 256) {
    button_is_held[number] = false;
    guard_.tell({ReleaseGuard::Word::button_up, static_cast<std::uint16_t>(number)});
  }
}

void X11Injector::key_down(ModifierKey key) {
  std::lock_guard lock(mutex_);
  KeyCode code = keycode_for(key);
  // Marked before it goes down, so that no way out can miss it.
  key_is_held[code] = true;
  if (std::find(held_.begin(), held_.end(), code) == held_.end()) held_.push_back(code);
  guard_.tell({ReleaseGuard::Word::key_down, code});
  XTestFakeKeyEvent(display_.get(), code, True, CurrentTime);
  finish("XTestFakeKeyEvent");
}

void X11Injector::key_up(ModifierKey key) {
  std::lock_guard lock(mutex_);
  KeyCode code = keycode_for(key);
  XTestFakeKeyEvent(display_.get(), code, False, CurrentTime);
  finish("XTestFakeKeyEvent");
  held_.erase(std::remove(held_.begin(), held_.end(), code), held_.end());
  key_is_held[code] = false;
  guard_.tell({ReleaseGuard::Word::key_up, code});
}

void X11Injector::fake_key(KeyCode code, bool pressed) {
  if (pressed) {
    // Marked before it goes down, so that no way out can miss it.
    key_is_held[code] = true;
    if (std::find(held_.begin(), held_.end(), code) == held_.end()) held_.push_back(code);
    XTestFakeKeyEvent(display_.get(), code, True, CurrentTime);
    return;
  }
  XTestFakeKeyEvent(display_.get(), code, False, CurrentTime);
  held_.erase(std::remove(held_.begin(), held_.end(), code), held_.end());
  key_is_held[code] = false;
}

void X11Injector::scroll(ScrollDirection direction, int notches) {
  // The core protocol's wheel: buttons 4 and 5 turn it up and down, 6 and 7
  // left and right, a press and release for each notch.
  unsigned button = 4;
  switch (direction) {
    case ScrollDirection::up: button = 4; break;
    case ScrollDirection::down: button = 5; break;
    case ScrollDirection::left: button = 6; break;
    case ScrollDirection::right: button = 7; break;
  }
  std::lock_guard lock(mutex_);
  for (int i = 0; i < notches; ++i) {
    XTestFakeButtonEvent(display_.get(), button, True, CurrentTime);
    XTestFakeButtonEvent(display_.get(), button, False, CurrentTime);
  }
  finish("XTestFakeButtonEvent");
}

void X11Injector::press_keys(const KeyCombination& keys) {
  const std::string name = xkb_key_name(keys.key);
  const KeySym sym = name.empty() ? NoSymbol : XStringToKeysym(name.c_str());
  if (sym == NoSymbol)
    throw InputError("Cannot press " + combination_text(keys) + ": '" + keys.key +
                     "' is not a key name.");
  std::lock_guard lock(mutex_);
  KeyMap map(display_.get(), guard_);
  const std::pair<unsigned, KeySym> modifiers[] = {{modifier::ctrl, XK_Control_L},
                                                   {modifier::alt, XK_Alt_L},
                                                   {modifier::shift, XK_Shift_L},
                                                   {modifier::super, XK_Super_L}};
  std::vector<KeyCode> order;
  for (auto [bit, modifier_sym] : modifiers)
    if (keys.modifiers & bit) order.push_back(map.stroke_for(modifier_sym, "the modifier").code);
  const Stroke key = map.stroke_for(sym, keys.key.c_str());
  // A key that the layout has only on its Shift level ("=" on some) takes Shift.
  if (key.shift && !(keys.modifiers & modifier::shift))
    order.push_back(map.stroke_for(XK_Shift_L, "Shift").code);
  order.push_back(key.code);
  std::vector<ReleaseGuard::Note> notes;
  for (KeyCode code : order) notes.push_back({ReleaseGuard::Word::key_down, code});
  guard_.tell(notes);
  for (KeyCode code : order) fake_key(code, true);
  for (auto code = order.rbegin(); code != order.rend(); ++code) fake_key(*code, false);
  finish("XTestFakeKeyEvent");
  for (auto& note : notes) note.word = ReleaseGuard::Word::key_up;
  guard_.tell(notes);
}

bool X11Injector::strike(const std::vector<Stroke>& strokes, KeyCode shift) {
  std::bitset<256> pressed;
  std::vector<ReleaseGuard::Note> notes;
  for (const Stroke& stroke : strokes)
    for (KeyCode code : {stroke.shift ? shift : KeyCode{0}, stroke.code})
      if (code && !pressed.test(code)) {
        pressed.set(code);
        notes.push_back({ReleaseGuard::Word::key_down, code});
      }
  guard_.tell(notes);
  bool stopped = false;
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    if (typing_stopped()) {
      stopped = true;
      break;
    }
    const Stroke& stroke = strokes[i];
    if (stroke.shift) fake_key(shift, true);
    fake_key(stroke.code, true);
    fake_key(stroke.code, false);
    if (stroke.shift) fake_key(shift, false);
    // The server, idle since the last round trip, starts on the batch while
    // the rest of it is written.
    if (i == EARLY_FLUSH) XFlush(display_.get());
  }
  finish("XTestFakeKeyEvent");
  for (auto& note : notes) note.word = ReleaseGuard::Word::key_up;
  guard_.tell(notes);
  return !stopped;
}

void X11Injector::type_text(const std::string& text) {
  const std::vector<char32_t> characters = typed_characters(text);
  std::lock_guard lock(mutex_);
  KeyMap map(display_.get(), guard_);
  const KeyCode shift = map.stroke_for(XK_Shift_L, "Shift").code;
  // A batch at a time, each waited for, so that the server is never far
  // behind: a stop seen between two characters ends the typing within the
  // batch's time. The batch grows or shrinks to take about BATCH_SECONDS.
  std::vector<Stroke> batch;
  std::size_t batch_size = 256;
  std::size_t next = 0;
  while (next < characters.size()) {
    if (typing_stopped()) return;
    const double started = seconds_now();
    batch.clear();
    for (; next < characters.size() && batch.size() < batch_size; ++next) {
      const KeySym sym = keysym_of(characters[next]);
      // The keys lent to the batch's characters stay theirs until it is sent.
      if (!batch.empty() && !map.places_at_once(sym)) break;
      batch.push_back(map.stroke_for(sym, character_text(characters[next]).c_str()));
    }
    if (!strike(batch, shift)) return;
    const double took = seconds_now() - started;
    const double scaled = took > 0.0 ? static_cast<double>(batch_size) * BATCH_SECONDS / took
                                     : static_cast<double>(batch_size) * 2.0;
    batch_size = static_cast<std::size_t>(std::clamp(scaled, 16.0, 16384.0));
  }
}

void X11Injector::release_held_keys() noexcept {
  std::lock_guard lock(mutex_);
  if (held_.empty() && held_buttons_.empty()) return;
  for (KeyCode code : held_) XTestFakeKeyEvent(display_.get(), code, False, CurrentTime);
  for (unsigned number : held_buttons_)
    XTestFakeButtonEvent(display_.get(), number, False, CurrentTime);
  XSync(display_.get(), False);
  take_error(display_.get());
  for (KeyCode code : held_) key_is_held[code] = false;
  for (unsigned number : held_buttons_)
    if (number < 256) button_is_held[number] = false;
  held_.clear();
  held_buttons_.clear();
  // No keycode is lent outside an operation, which holds the mutex.
  guard_.tell({ReleaseGuard::Word::all_clear, 0});
}

std::vector<ScreenRect> X11Injector::screen_layout() {
  std::lock_guard lock(mutex_);
  Display* display = display_.get();
  const Window root = DefaultRootWindow(display);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  const bool randr = XRRQueryExtension(display, &event_base, &error_base);
  if (randr && !layout_watched_) {
    XRRSelectInput(display, root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    layout_watched_ = true;
  }
  // Any event on this connection is a change of the layout: it selects no other.
  bool changed = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    changed = true;
  }
  const double now = seconds_now();
  if (!changed && layout_read_at_ >= 0.0 && now - layout_read_at_ < LAYOUT_LIFETIME) return layout_;
  std::vector<ScreenRect> monitors;
  // RandR 1.5 names the monitors, those made with xrandr --setmonitor too.
  if (randr && XRRQueryVersion(display, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    int count = 0;
    if (XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count)) {
      for (int i = 0; i < count; ++i)
        if (info[i].width > 0 && info[i].height > 0)
          monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height});
      XRRFreeMonitors(info);
    }
  }
  take_error(display);
  // Without RandR, or with no monitor lit, the root window is the screen.
  if (monitors.empty())
    monitors.push_back({0, 0, DisplayWidth(display, DefaultScreen(display)),
                        DisplayHeight(display, DefaultScreen(display))});
  layout_ = monitors;
  layout_read_at_ = now;
  return monitors;
}

std::optional<ScreenPoint> X11Injector::pointer_position() {
  std::lock_guard lock(mutex_);
  Display* display = display_.get();
  Window root_return = 0, child = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned mask = 0;
  const Bool same_screen = XQueryPointer(display, DefaultRootWindow(display), &root_return, &child,
                                         &root_x, &root_y, &win_x, &win_y, &mask);
  take_error(display);
  if (!same_screen) return std::nullopt;
  return ScreenPoint{root_x, root_y};
}

}  // namespace platform::x11
