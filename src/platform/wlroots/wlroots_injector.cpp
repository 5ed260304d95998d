#include "platform/wlroots/wlroots_injector.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "platform/typed_text.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/evdev_codes.h"
#include "platform/wayland/keymap_keys.h"
#include "platform/wayland/outputs.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace platform::wlroots {

struct Connection : wayland::ClientConnection {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* pointer_manager = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboard_manager = nullptr;
  zwlr_virtual_pointer_v1* pointer = nullptr;

  ~Connection() {
    if (pointer) zwlr_virtual_pointer_v1_destroy(pointer);
    outputs.clear();
    if (keyboard_manager) zwp_virtual_keyboard_manager_v1_destroy(keyboard_manager);
    if (pointer_manager) zwlr_virtual_pointer_manager_v1_destroy(pointer_manager);
    if (seat) wl_seat_destroy(seat);
  }

  static const wl_registry_listener registry_listener;
};

const wl_registry_listener Connection::registry_listener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
      auto* c = static_cast<Connection*>(data);
      const std::string_view which = interface;
      auto bind = [&](const wl_interface* type, uint32_t highest) {
        return wl_registry_bind(registry, name, type, std::min(version, highest));
      };
      if (which == wl_seat_interface.name && !c->seat) {
        c->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
      } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
        c->pointer_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
      } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
        c->keyboard_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
      } else {
        c->outputs.add_global(registry, name, which, version);
      }
    },
    [](void* data, wl_registry*, uint32_t name) {
      static_cast<Connection*>(data)->outputs.remove_global(name);
    },
};

namespace {

// Lock-free state read by the release of last resort: the modifiers that
// key_down holds, and any other key by its evdev code (the keys of a
// combination, those of a text as it is typed).
std::atomic<bool> key_is_held[3];
std::atomic<bool> code_is_held[256];

std::uint32_t now_ms() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The keyboard speaks on a connection of its own, written straight to the
// socket rather than through libwayland: the release of last resort runs in
// signal handlers and exit paths, where libwayland may not be called, and it
// must release on the very keyboard that pressed (the seat falls back to any
// other keyboard that is left, with whatever that one holds). libwayland sets
// the connection up and then stays away from it.
struct KeyWire {
  int fd = -1;
  std::uint32_t keyboard_id = 0;
  std::atomic<std::uint32_t> next_id{0};  // the next object id the compositor expects
  std::uint32_t masks[4] = {};            // shift, ctrl, alt, super in the keymap sent
};
std::atomic<KeyWire*> armed_wire{nullptr};

constexpr std::uint32_t keymap_opcode = 0, key_opcode = 1, modifiers_opcode = 2;
constexpr int modifier_codes[4] = {KEY_LEFTSHIFT, KEY_LEFTCTRL, KEY_LEFTALT, KEY_LEFTMETA};

struct Message {
  std::uint32_t words[6 * 4 + 3];
  std::size_t count = 0;
  void add(std::uint32_t object, std::uint32_t opcode, std::initializer_list<std::uint32_t> args) {
    words[count++] = object;
    words[count++] = static_cast<std::uint32_t>((8 + 4 * args.size()) << 16) | opcode;
    for (std::uint32_t a : args) words[count++] = a;
  }
};

bool send_all(int fd, const Message& m) noexcept {
  return wayland::send_all(fd, m.words, m.count * sizeof(std::uint32_t));
}

std::uint32_t depressed_mask(const KeyWire& wire) noexcept {
  std::uint32_t mask = 0;
  for (int i = 0; i < 4; ++i)
    if ((i < 3 && key_is_held[i]) || code_is_held[modifier_codes[i]]) mask |= wire.masks[i];
  return mask;
}

// Every held key up, the modifiers cleared, and a sync whose answer says the
// compositor has read it all: one that sees a connection hang up drops what
// it has not read yet.
void emergency_release() noexcept {
  KeyWire* wire = armed_wire.exchange(nullptr);
  if (!wire) return;
  Message m;
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    if (!key_is_held[i].exchange(false)) continue;
    any = true;
    m.add(wire->keyboard_id, key_opcode,
          {0, static_cast<std::uint32_t>(modifier_codes[i]), WL_KEYBOARD_KEY_STATE_RELEASED});
  }
  // A message has room for six keys; the others go in messages of their own.
  for (std::uint32_t code = 0; code < 256; ++code) {
    if (!code_is_held[code].exchange(false)) continue;
    any = true;
    if (m.count + 5 > std::size(m.words)) {
      if (!send_all(wire->fd, m)) return;
      m.count = 0;
    }
    m.add(wire->keyboard_id, key_opcode, {0, code, WL_KEYBOARD_KEY_STATE_RELEASED});
  }
  if (!any) return;
  m.add(wire->keyboard_id, modifiers_opcode, {0, 0, 0, 0});
  m.add(1, 0, {wire->next_id++});  // wl_display.sync
  if (!send_all(wire->fd, m)) return;
  wayland::wait_for_answer(wire->fd);
  // The compositor has it all: the guard must not let go of it once more.
  if (const int guard = release_guard_socket(); guard >= 0) {
    const ReleaseGuard::Note clear{ReleaseGuard::Word::all_clear, 0};
    [[maybe_unused]] const ssize_t sent = ::send(guard, &clear, sizeof clear, MSG_NOSIGNAL);
  }
}

// Sends `words` with a sync after them and waits for the sync's answer.
bool send_and_wait(KeyWire& wire, std::vector<std::uint32_t> words) {
  const std::uint32_t callback = wire.next_id++;
  words.insert(words.end(), {1, (12u << 16) | 0u, callback});
  if (!wayland::send_all(wire.fd, words.data(), words.size() * sizeof(std::uint32_t))) return false;
  unsigned char buffer[4096];
  std::size_t have = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd readable{wire.fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, 100);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    const ssize_t n = ::recv(wire.fd, buffer + have, sizeof buffer - have, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    have += static_cast<std::size_t>(n);
    // Whole events: a header of object id, then size << 16 | opcode.
    std::size_t at = 0;
    while (have - at >= 8) {
      std::uint32_t header[2];
      std::memcpy(header, buffer + at, 8);
      const std::size_t size = header[1] >> 16;
      if (size < 8 || size > sizeof buffer) return false;
      if (have - at < size) break;
      if (header[0] == callback && (header[1] & 0xffff) == 0) return true;
      at += size;
    }
    std::memmove(buffer, buffer + at, have - at);
    have -= at;
  }
  return false;
}

bool send_and_wait(KeyWire& wire, const Message& m) {
  return send_and_wait(wire, std::vector<std::uint32_t>(m.words, m.words + m.count));
}

void add_request(std::vector<std::uint32_t>& words, std::uint32_t object, std::uint32_t opcode,
                 std::initializer_list<std::uint32_t> args) {
  words.push_back(object);
  words.push_back(static_cast<std::uint32_t>((8 + 4 * args.size()) << 16) | opcode);
  words.insert(words.end(), args);
}

// The keymap sent to the compositor, and the modifier mask of each key in it.
struct Keymap {
  std::string text;
  std::uint32_t masks[4] = {};
};

Keymap compile_keymap() {
  Keymap result;
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context) return result;
  // The user's default layout (XKB_DEFAULT_* or "us"): only the modifiers are
  // typed, and they sit on the same keys in every layout.
  if (xkb_keymap* keymap = xkb_keymap_new_from_names(context, nullptr,
                                                     XKB_KEYMAP_COMPILE_NO_FLAGS)) {
    if (char* s = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1)) {
      result.text = s;
      std::free(s);
    }
    const char* names[4] = {XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CTRL, XKB_MOD_NAME_ALT,
                            XKB_MOD_NAME_LOGO};
    for (int i = 0; i < 4; ++i) {
      const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, names[i]);
      if (index != XKB_MOD_INVALID) result.masks[i] = 1u << index;
    }
    xkb_keymap_unref(keymap);
  }
  xkb_context_unref(context);
  return result;
}

// A sealed-off copy of the keymap text for the compositor, with its
// terminating zero; -1 when it cannot be made.
int keymap_fd(const std::string& keymap) {
  const int fd = memfd_create("tumblewick-keymap", MFD_CLOEXEC);
  if (fd < 0) return -1;
  const std::size_t size = keymap.size() + 1;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, keymap.c_str() + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    written += static_cast<std::size_t>(n);
  }
  return fd;
}

// Sends the keyboard a keymap by hand, as its keys are: the file travels
// beside the request. The compositor reads it before the keys that follow.
bool send_keymap(KeyWire& wire, const std::string& keymap) {
  const int fd = keymap_fd(keymap);
  if (fd < 0) return false;
  std::uint32_t words[4] = {wire.keyboard_id, (16u << 16) | keymap_opcode,
                            WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1,
                            static_cast<std::uint32_t>(keymap.size() + 1)};
  iovec part{words, sizeof words};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  ssize_t sent = 0;
  do {
    sent = ::sendmsg(wire.fd, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  ::close(fd);
  return sent == static_cast<ssize_t>(sizeof words);
}

// How many characters go out before the compositor is waited for: it passes
// each key on to the focused client, whose buffer on the compositor's side
// is small, and a client that falls too far behind is cut off.
constexpr std::size_t TYPED_PER_ROUND = 100;

}  // namespace

// The keyboard's own connection (KeyWire above).
struct KeyConnection : wayland::WireConnection {
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* manager = nullptr;
  zwp_virtual_keyboard_v1* keyboard = nullptr;
  KeyWire wire;
  std::string keymap;         // the user's layout, as sent at the start
  wayland::KeymapPtr layout;  // the same, compiled, to find keys in

  ~KeyConnection() {
    KeyWire* mine = &wire;
    armed_wire.compare_exchange_strong(mine, nullptr);
    if (keyboard) zwp_virtual_keyboard_v1_destroy(keyboard);
    if (manager) zwp_virtual_keyboard_manager_v1_destroy(manager);
    if (seat) wl_seat_destroy(seat);
  }
  bool open(const std::string& name, const std::string& keymap, const std::uint32_t masks[4]) {
    display = wl_display_connect(name.empty() ? nullptr : name.c_str());
    if (!display) return false;
    registry = wl_display_get_registry(display);
    saw(registry);
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
          auto* e = static_cast<KeyConnection*>(data);
          const std::string_view which = interface;
          if (which == wl_seat_interface.name && !e->seat) {
            e->seat = static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, 1));
            e->saw(e->seat);
          } else if (which == zwp_virtual_keyboard_manager_v1_interface.name && !e->manager) {
            e->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
            e->saw(e->manager);
          }
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, this);
    if (!roundtrip() || !seat || !manager) return false;
    const int fd = keymap_fd(keymap);
    if (fd < 0) return false;
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    saw(keyboard);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(keymap.size() + 1));
    ::close(fd);
    if (!roundtrip()) return false;
    // From here on only KeyWire writes to it; libwayland stays away.
    wire.fd = socket_fd();
    wire.keyboard_id = wl_proxy_get_id(reinterpret_cast<wl_proxy*>(keyboard));
    wire.next_id = highest_id + 1;
    std::copy(masks, masks + 4, wire.masks);
    this->keymap = keymap;
    layout = wayland::compile_keymap_text(keymap);
    return layout != nullptr;
  }
};

namespace {

// In the guard, once the program has gone: every key it was not told is up
// goes up on a keyboard of its own, the modifiers are cleared, and the guard
// waits for the sync's answer, reading the connection from its start.
// Waits for the answer to the wl_display.sync that made `callback`, reading
// whole events from the connection (each a header of object id, then size <<
// 16 | opcode); false when the connection fails or stays silent for a second.
bool wait_for_sync(int fd, std::uint32_t callback) noexcept {
  std::uint32_t header[2];
  static unsigned char body[4096];
  for (int waits = 0; waits < 100;) {
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, 10);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) {
      ++waits;
      continue;
    }
    if (::recv(fd, header, sizeof header, MSG_WAITALL) != sizeof header) return false;
    const std::size_t size = header[1] >> 16;
    if (size < sizeof header || size - sizeof header > sizeof body) return false;
    if (size > sizeof header && ::recv(fd, body, size - sizeof header, MSG_WAITALL) !=
                                    static_cast<ssize_t>(size - sizeof header))
      return false;
    if (header[0] == callback && (header[1] & 0xffff) == 0) return true;  // wl_callback.done
  }
  return false;
}

// In the guard, once the program has gone: every key it was not told is up
// goes up on a keyboard of its own, the modifiers are cleared, and the guard
// waits for the sync's answer, reading the connection from its start.
void release_on_guard_line(const GuardLine& line, const GuardHeld& held) noexcept {
  static std::uint32_t words[256 * 10 + 12 + 3];
  std::size_t count = 0;
  const auto add = [&](std::uint32_t object, std::uint32_t opcode,
                       std::initializer_list<std::uint32_t> args) {
    words[count++] = object;
    words[count++] = static_cast<std::uint32_t>((8 + 4 * args.size()) << 16) | opcode;
    for (std::uint32_t a : args) words[count++] = a;
  };
  const std::uint32_t keyboard = line.ids[0], first_callback = line.ids[1];
  const std::uint32_t callback = first_callback + 1;
  // The program's end and the guard's wake-up come together: the compositor
  // may not yet have dropped the dead client and its keyboard, and a release
  // told before that is lost under what the dead keyboard still holds. The
  // sync's answer comes only after the compositor has read its clients once
  // more, by which time it has seen the dead one hang up.
  add(1, 0, {first_callback});  // wl_display.sync
  if (!wayland::send_all(line.fd, words, count * sizeof(std::uint32_t))) return;
  if (!wait_for_sync(line.fd, first_callback)) return;
  count = 0;
  // The compositor passes on only what changes this keyboard's own state, and
  // it has nothing down: each key goes down and up here, and the modifiers on
  // and off, so that the client hears them end.
  for (std::uint32_t code = 0; code < 256; ++code)
    if (held.keys[code]) {
      add(keyboard, key_opcode, {0, code, WL_KEYBOARD_KEY_STATE_PRESSED});
      add(keyboard, key_opcode, {0, code, WL_KEYBOARD_KEY_STATE_RELEASED});
    }
  add(keyboard, modifiers_opcode, {line.ids[2], 0, 0, 0});
  add(keyboard, modifiers_opcode, {0, 0, 0, 0});
  add(1, 0, {callback});  // wl_display.sync
  if (!wayland::send_all(line.fd, words, count * sizeof(std::uint32_t))) return;
  wait_for_sync(line.fd, callback);
}

}  // namespace

std::optional<GuardLine> WlrootsInjector::open_guard_line() {
  const Keymap compiled = compile_keymap();
  if (compiled.text.empty()) return std::nullopt;
  // Never destroyed here, which would speak on it: the guard has it.
  auto* keys = new KeyConnection;
  if (!keys->open(connection_->name, compiled.text, compiled.masks)) {
    delete keys;
    return std::nullopt;
  }
  static auto* given = new std::vector<KeyConnection*>;
  given->push_back(keys);
  GuardLine line;
  line.fd = keys->wire.fd;
  line.ids[0] = keys->wire.keyboard_id;
  line.ids[1] = keys->wire.next_id;
  line.ids[2] = compiled.masks[0] | compiled.masks[1] | compiled.masks[2] | compiled.masks[3];
  line.release = release_on_guard_line;
  line.drop_events = false;
  return line;
}

std::unique_ptr<WlrootsInjector> WlrootsInjector::connect(std::string& why_not) {
  auto c = std::make_unique<Connection>();
  if (!c->open(Connection::registry_listener, c.get(), why_not)) return nullptr;
  if (!c->pointer_manager) {
    why_not =
        "This Wayland desktop does not let programs move and click the pointer "
        "(it offers no virtual pointer, zwlr_virtual_pointer_manager_v1).";
    return nullptr;
  }
  c->pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c->pointer_manager, c->seat);
  if (wl_display_roundtrip(c->display) < 0) {
    why_not = "The Wayland compositor refused Tumblewick a virtual pointer.";
    return nullptr;
  }
  return std::unique_ptr<WlrootsInjector>(new WlrootsInjector(std::move(c)));
}

WlrootsInjector::WlrootsInjector(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), guard_([this] { return open_guard_line(); }) {}

WlrootsInjector::~WlrootsInjector() {
  release_held_keys();
  if (keys_) {
    KeyWire* mine = &keys_->wire;
    if (armed_wire.compare_exchange_strong(mine, nullptr)) set_injected_key_releaser(nullptr);
  }
}

void WlrootsInjector::finish(const char* what) {
  wayland::finish_requests(connection_->display, what);
}

void WlrootsInjector::ensure_keyboard(const char* what) {
  Connection& c = *connection_;
  if (keys_) return;
  if (!c.keyboard_manager || !c.seat)
    throw InputError(std::string(what) +
                     ": this Wayland desktop offers no virtual "
                     "keyboard (zwp_virtual_keyboard_manager_v1).");
  const Keymap compiled = compile_keymap();
  if (compiled.text.empty())
    throw InputError(std::string(what) +
                     ": no keyboard layout could be compiled "
                     "(is xkb-data installed?).");
  // One keymap for the connection, and a round trip before the first key:
  // the compositor drops keys that come before it has the keymap.
  auto keys = std::make_unique<KeyConnection>();
  if (!keys->open(c.name, compiled.text, compiled.masks))
    throw InputError(std::string(what) +
                     ": the Wayland compositor refused a virtual "
                     "keyboard.");
  keys_ = std::move(keys);
  armed_wire = &keys_->wire;
  set_injected_key_releaser(emergency_release);
}

void WlrootsInjector::send_key(ModifierKey key, bool pressed) {
  KeyWire& wire = keys_->wire;
  const auto code = static_cast<unsigned>(wayland::evdev_key(key));
  if (pressed) {
    key_is_held[static_cast<int>(key)] = true;  // before it goes down
    guard_.tell({ReleaseGuard::Word::key_down, code});
  }
  Message m;
  m.add(wire.keyboard_id, key_opcode,
        {now_ms(), static_cast<std::uint32_t>(wayland::evdev_key(key)),
         pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED});
  if (!pressed) key_is_held[static_cast<int>(key)] = false;
  // The compositor does not derive a virtual keyboard's modifier state from
  // its keys: it is sent with them.
  m.add(wire.keyboard_id, modifiers_opcode, {depressed_mask(wire), 0, 0, 0});
  // Answered before the next click goes out on the other connection.
  if (!send_and_wait(wire, m))
    throw InputError(std::string("Cannot inject input: the Wayland compositor did not take the ") +
                     modifier_name(key) + " key.");
  if (!pressed) guard_.tell({ReleaseGuard::Word::key_up, code});
}

void WlrootsInjector::click(int x, int y, MouseButton button) {
  std::lock_guard lock(mutex_);
  wl_display_dispatch_pending(connection_->display);
  send_motion(x, y);
  send_button(button, true);
  send_button(button, false);
  finish("clicking");
}

void WlrootsInjector::move_pointer(int x, int y) {
  std::lock_guard lock(mutex_);
  wl_display_dispatch_pending(connection_->display);
  send_motion(x, y);
  finish("moving the pointer");
}

void WlrootsInjector::send_motion(int x, int y) {
  Connection& c = *connection_;
  // The layout's extent: absolute motion is a fraction of it.
  const std::vector<ScreenRect> layout = screen_layout_locked();
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const ScreenRect& r : layout) {
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
  }
  if (left >= right || top >= bottom)
    throw InputError("Cannot click: the Wayland compositor reports no output.");
  // Outputs of different sizes leave parts of the extent on none of them: the
  // compositor would move the pointer to the nearest edge and click there.
  const bool on_output = std::any_of(layout.begin(), layout.end(), [&](const ScreenRect& r) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  });
  if (!on_output)
    throw InputError("Cannot click at (" + std::to_string(x) + ", " + std::to_string(y) +
                     "): the point lies outside every output.");
  const std::uint32_t time = now_ms();
  zwlr_virtual_pointer_v1_motion_absolute(
      c.pointer, time, static_cast<std::uint32_t>(x - left), static_cast<std::uint32_t>(y - top),
      static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top));
  zwlr_virtual_pointer_v1_frame(c.pointer);
}

void WlrootsInjector::send_button(MouseButton button, bool pressed) {
  zwlr_virtual_pointer_v1_button(
      connection_->pointer, now_ms(), static_cast<std::uint32_t>(wayland::evdev_button(button)),
      pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(connection_->pointer);
}

void WlrootsInjector::click_at_pointer(MouseButton button) {
  std::lock_guard lock(mutex_);
  wl_display_dispatch_pending(connection_->display);
  send_button(button, true);
  send_button(button, false);
  finish("clicking");
}

void WlrootsInjector::button_down(MouseButton button) {
  std::lock_guard lock(mutex_);
  if (std::find(held_buttons_.begin(), held_buttons_.end(), button) == held_buttons_.end())
    held_buttons_.push_back(button);
  send_button(button, true);
  finish("pressing a button");
}

void WlrootsInjector::button_up(MouseButton button) {
  std::lock_guard lock(mutex_);
  send_button(button, false);
  held_buttons_.erase(std::remove(held_buttons_.begin(), held_buttons_.end(), button),
                      held_buttons_.end());
  finish("releasing a button");
}

void WlrootsInjector::key_down(ModifierKey key) {
  std::lock_guard lock(mutex_);
  ensure_keyboard("Cannot hold Shift, Ctrl or Alt");
  send_key(key, true);
}

void WlrootsInjector::key_up(ModifierKey key) {
  std::lock_guard lock(mutex_);
  ensure_keyboard("Cannot hold Shift, Ctrl or Alt");
  send_key(key, false);
}

void WlrootsInjector::scroll(ScrollDirection direction, int notches) {
  const bool vertical = direction == ScrollDirection::up || direction == ScrollDirection::down;
  // Down and right count up, as on a real wheel; 15 is a notch's length as
  // libinput reports one, beside the notch itself for clients that count notches.
  const int sign = direction == ScrollDirection::down || direction == ScrollDirection::right ? 1
                                                                                             : -1;
  const std::uint32_t axis = vertical ? WL_POINTER_AXIS_VERTICAL_SCROLL
                                      : WL_POINTER_AXIS_HORIZONTAL_SCROLL;
  std::lock_guard lock(mutex_);
  wl_display_dispatch_pending(connection_->display);
  for (int i = 0; i < notches; ++i) {
    zwlr_virtual_pointer_v1_axis_source(connection_->pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(connection_->pointer, now_ms(), axis,
                                          wl_fixed_from_int(15 * sign), sign);
    zwlr_virtual_pointer_v1_frame(connection_->pointer);
  }
  finish("turning the wheel");
}

void WlrootsInjector::send_codes(const std::vector<std::uint32_t>& codes, const char* what) {
  KeyWire& wire = keys_->wire;
  // Each key down in order, then up in the opposite order, each with the
  // modifiers it leaves held.
  std::vector<std::uint32_t> words;
  std::vector<ReleaseGuard::Note> notes;
  for (std::uint32_t code : codes) notes.push_back({ReleaseGuard::Word::key_down, code & 0xff});
  guard_.tell(notes);
  for (std::uint32_t code : codes) {
    code_is_held[code & 0xff] = true;  // before it goes down
    add_request(words, wire.keyboard_id, key_opcode,
                {now_ms(), code, WL_KEYBOARD_KEY_STATE_PRESSED});
    add_request(words, wire.keyboard_id, modifiers_opcode, {depressed_mask(wire), 0, 0, 0});
  }
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    add_request(words, wire.keyboard_id, key_opcode,
                {now_ms(), *code, WL_KEYBOARD_KEY_STATE_RELEASED});
    code_is_held[*code & 0xff] = false;
    add_request(words, wire.keyboard_id, modifiers_opcode, {depressed_mask(wire), 0, 0, 0});
  }
  if (!send_and_wait(wire, std::move(words)))
    throw InputError(std::string(what) + ": the Wayland compositor did not take the keys.");
  for (auto& note : notes) note.word = ReleaseGuard::Word::key_up;
  guard_.tell(notes);
}

void WlrootsInjector::press_keys(const KeyCombination& keys) {
  const std::string what = "Cannot press " + combination_text(keys);
  const xkb_keysym_t sym = wayland::keysym_of_key_name(keys.key);
  if (sym == XKB_KEY_NoSymbol) throw InputError(what + ": '" + keys.key + "' is not a key name.");
  std::lock_guard lock(mutex_);
  ensure_keyboard(what.c_str());
  const auto place = wayland::find_key(keys_->layout.get(), sym);
  if (!place) throw InputError(what + ": the keyboard layout has no " + keys.key + " key.");
  const std::vector<std::uint32_t> codes = wayland::combination_codes(keys.modifiers, *place);
  send_codes(codes, what.c_str());
}

void WlrootsInjector::type_text(const std::string& text) {
  const std::vector<char32_t> characters = typed_characters(text);
  std::lock_guard lock(mutex_);
  ensure_keyboard("Cannot type");
  KeyWire& wire = keys_->wire;
  // The text goes through keymaps of its own, each with the next characters
  // on keys of one level, whatever the user's layout; the layout comes back after.
  struct Restore {
    KeyConnection& keys;
    bool needed = false;
    ~Restore() {
      if (needed) send_keymap(keys.wire, keys.keymap);
    }
  } restore{*keys_};
  for (std::size_t at = 0; at < characters.size();) {
    std::vector<xkb_keysym_t> keysyms;
    std::vector<std::uint32_t> codes;  // the evdev code of each character from `at`
    std::size_t end = at;
    for (; end < characters.size(); ++end) {
      const xkb_keysym_t sym = wayland::keysym_of_character(characters[end]);
      auto found = std::find(keysyms.begin(), keysyms.end(), sym);
      if (found == keysyms.end()) {
        if (keysyms.size() == wayland::TYPING_KEYS) break;
        found = keysyms.insert(keysyms.end(), sym);
      }
      codes.push_back(static_cast<std::uint32_t>(found - keysyms.begin()) + 1);
    }
    restore.needed = true;
    if (!send_keymap(wire, wayland::typing_keymap(keysyms)))
      throw InputError("Cannot type: the Wayland compositor did not take the keymap.");
    for (std::size_t i = 0; i < codes.size(); i += TYPED_PER_ROUND) {
      if (typing_stopped()) return;  // a stop request ends the typing, as it ends a wait
      std::vector<std::uint32_t> words;
      const std::size_t last = std::min(codes.size(), i + TYPED_PER_ROUND);
      std::vector<ReleaseGuard::Note> notes;
      for (std::size_t k = i; k < last; ++k)
        if (std::none_of(notes.begin(), notes.end(),
                         [&](const ReleaseGuard::Note& n) { return n.code == codes[k]; }))
          notes.push_back({ReleaseGuard::Word::key_down, codes[k]});
      guard_.tell(notes);
      for (std::size_t k = i; k < last; ++k) code_is_held[codes[k]] = true;  // before they go down
      for (std::size_t k = i; k < last; ++k) {
        add_request(words, wire.keyboard_id, key_opcode,
                    {now_ms(), codes[k], WL_KEYBOARD_KEY_STATE_PRESSED});
        add_request(words, wire.keyboard_id, key_opcode,
                    {now_ms(), codes[k], WL_KEYBOARD_KEY_STATE_RELEASED});
      }
      const bool taken = send_and_wait(wire, std::move(words));
      for (std::size_t k = i; k < last; ++k) code_is_held[codes[k]] = false;
      if (!taken) throw InputError("Cannot type: the Wayland compositor did not take the keys.");
      for (auto& note : notes) note.word = ReleaseGuard::Word::key_up;
      guard_.tell(notes);
    }
    at = end;
  }
}

void WlrootsInjector::release_held_keys() noexcept {
  std::lock_guard lock(mutex_);
  if (!held_buttons_.empty()) {
    for (MouseButton button : held_buttons_) send_button(button, false);
    held_buttons_.clear();
    try {
      finish("releasing a button");
    } catch (const InputError&) {
      // The connection is gone, and the pointer device with it.
    }
  }
  if (!keys_) return;
  std::vector<std::uint32_t> words;
  for (std::uint32_t code = 0; code < 256; ++code)
    if (code_is_held[code].exchange(false))
      add_request(words, keys_->wire.keyboard_id, key_opcode,
                  {now_ms(), code, WL_KEYBOARD_KEY_STATE_RELEASED});
  if (!words.empty()) {
    add_request(words, keys_->wire.keyboard_id, modifiers_opcode,
                {depressed_mask(keys_->wire), 0, 0, 0});
    send_and_wait(keys_->wire, std::move(words));
  }
  for (ModifierKey key : {ModifierKey::shift, ModifierKey::ctrl, ModifierKey::alt}) {
    if (!key_is_held[static_cast<int>(key)]) continue;
    try {
      send_key(key, false);
    } catch (const InputError&) {
      key_is_held[static_cast<int>(key)] =
          false;  // the connection is gone, and the keyboard with it
    }
  }
  guard_.tell({ReleaseGuard::Word::all_clear, 0});
}

std::vector<ScreenRect> WlrootsInjector::screen_layout() {
  std::lock_guard lock(mutex_);
  wl_display_roundtrip(connection_->display);
  return screen_layout_locked();
}

std::vector<ScreenRect> WlrootsInjector::screen_layout_locked() const {
  return connection_->outputs.rects();
}

}  // namespace platform::wlroots
