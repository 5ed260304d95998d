#include "platform/x11/x11_injector.h"

#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xtestproto.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace platform::x11 {
namespace {

// Lock-free state read by signal handlers.
std::atomic<int> emergency_fd{-1};
std::atomic<int> emergency_opcode{0};
std::atomic<bool> emergency_written{false};
std::atomic<bool> key_is_held[256];
std::atomic<bool> button_is_held[256];

// A layout older than this is read again even without a RandR event: a
// monitor set with xrandr --setmonitor sends none.
constexpr double LAYOUT_LIFETIME = 1.0;

double seconds_now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void write_all(int fd, const unsigned char* bytes, size_t size) noexcept {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// The server drops a client whose socket has hung up without reading what is
// left in it, so the requests are answered before the process may die.
void await_reply(int fd) noexcept {
  unsigned char response[32];
  size_t have = 0;
  for (int waits = 0; waits < 100;) {
    pollfd readable{fd, POLLIN, 0};
    int ready = ::poll(&readable, 1, 10);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) {
      ++waits;
      continue;
    }
    ssize_t n = ::read(fd, response + have, sizeof response - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    have += static_cast<size_t>(n);
    if (have < sizeof response) continue;
    if (response[0] == X_Reply) return;  // errors and events are 32 bytes too
    have = 0;
  }
}

void fake_release(int fd, int opcode, BYTE type, BYTE detail) noexcept {
  xXTestFakeInputReq request;
  std::memset(&request, 0, sizeof request);
  request.reqType = static_cast<CARD8>(opcode);
  request.xtReqType = X_XTestFakeInput;
  request.length = sz_xXTestFakeInputReq / 4;
  request.type = type;
  request.detail = detail;
  request.deviceid = 0;  // the core keyboard or pointer
  emergency_written = true;
  write_all(fd, reinterpret_cast<const unsigned char*>(&request), sizeof request);
}

void emergency_release() noexcept {
  const int fd = emergency_fd.load();
  if (fd < 0) return;
  const int opcode = emergency_opcode.load();
  bool any = false;
  for (int code = 0; code < 256; ++code) {
    if (key_is_held[code].exchange(false)) {
      fake_release(fd, opcode, KeyRelease, static_cast<BYTE>(code));
      any = true;
    }
    if (button_is_held[code].exchange(false)) {
      fake_release(fd, opcode, ButtonRelease, static_cast<BYTE>(code));
      any = true;
    }
  }
  if (!any) return;
  xReq sync;  // GetInputFocus: the cheapest request that has a reply
  std::memset(&sync, 0, sizeof sync);
  sync.reqType = X_GetInputFocus;
  sync.length = 1;
  write_all(fd, reinterpret_cast<const unsigned char*>(&sync), sizeof sync);
  await_reply(fd);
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

X11Injector::X11Injector(DisplayPtr display) : display_(std::move(display)) {}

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
  if (number > 0 && number < 256) button_is_held[number] = false;
}

void X11Injector::key_down(ModifierKey key) {
  std::lock_guard lock(mutex_);
  KeyCode code = keycode_for(key);
  // Marked before it goes down, so that no way out can miss it.
  key_is_held[code] = true;
  if (std::find(held_.begin(), held_.end(), code) == held_.end()) held_.push_back(code);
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
