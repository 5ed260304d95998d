#include "platform/kwin/kwin_fake_input.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "fake-input-client-protocol.h"
#include "platform/typed_text.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/evdev_codes.h"
#include "platform/wayland/keymap_keys.h"
#include "platform/wayland/outputs.h"

namespace platform::kwin {

struct Connection : wayland::ClientConnection {
  org_kde_kwin_fake_input* fake_input = nullptr;
  bool is_kwin = false;  // the compositor announces KDE's own interfaces

  ~Connection() {
    outputs.clear();
    if (fake_input) org_kde_kwin_fake_input_destroy(fake_input);
  }

  static const wl_registry_listener registry_listener;
};

const wl_registry_listener Connection::registry_listener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
      auto* c = static_cast<Connection*>(data);
      const std::string_view which = interface;
      if (which.rfind("org_kde_", 0) == 0 || which.rfind("kde_", 0) == 0) c->is_kwin = true;
      if (which == org_kde_kwin_fake_input_interface.name && !c->fake_input) {
        // Version 4 brings keyboard_key; 3 pointer_motion_absolute.
        c->fake_input = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
            registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
      } else {
        c->outputs.add_global(registry, name, which, version);
      }
    },
    [](void* data, wl_registry*, uint32_t name) {
      static_cast<Connection*>(data)->outputs.remove_global(name);
    },
};

namespace {

constexpr const char* application_name = "Tumblewick";
constexpr const char* authentication_reason = "Plays recorded clicks back";

// Lock-free state read by the release of last resort: the modifiers that
// key_down holds, and any other key by its evdev code (a combination's, a
// text's as it is typed).
std::atomic<bool> key_is_held[3];
std::atomic<bool> code_is_held[256];
// Buttons by their number: KWin keeps a button of a fake input that has gone
// down for good, so they are let go the same way.
std::atomic<bool> button_is_held[32];

// The release of last resort, for signal handlers and exit paths, where
// libwayland may not be called. KWin 6 lets go of a key or button only for
// the fake input that pressed it, so the release first wakes a thread that
// lets go through the injector's own connection, and waits a second for it.
// Where that connection stays busy (the signal came in the middle of a
// request), a second connection with a fake input of its own, set up
// beforehand, takes keyboard_key(code, released) for each key still held,
// written straight to its socket, then a sync whose answer it waits for: a
// compositor that sees the connection hang up drops what it has not read
// yet. KWin 5 honours that one too.
struct Emergency {
  int fd = -1;
  std::uint32_t fake_input_id = 0;
  std::uint32_t free_id = 0;  // the next object id the compositor expects
  int wake_fd = -1;           // a byte here asks the releasing thread to let go
  int done_fd = -1;           // and it answers with one here
};

// Asks the releasing thread to let go through the connection that pressed,
// and waits up to a second for its answer.
void release_through_own_connection(const Emergency& e) noexcept {
  if (e.wake_fd < 0) return;
  const char release = 'r';
  if (::write(e.wake_fd, &release, 1) != 1) return;
  for (int waits = 0; waits < 100; ++waits) {
    pollfd answered{e.done_fd, POLLIN, 0};
    const int ready = ::poll(&answered, 1, 10);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0) {
      char done;
      [[maybe_unused]] const ssize_t n = ::read(e.done_fd, &done, 1);
      return;
    }
  }
}
std::atomic<Emergency*> emergency{nullptr};

// org_kde_kwin_fake_input's requests in the order of the protocol.
constexpr std::uint32_t button_opcode = 2, keyboard_key_opcode = 10;

void emergency_release() noexcept {
  Emergency* e = emergency.exchange(nullptr);
  if (!e) return;
  // What the thread let go of is no longer marked held below.
  release_through_own_connection(*e);
  std::uint32_t message[4 * 4 + 3];
  std::size_t words = 0;
  bool any = false, sent = true;
  // A full message goes out to make room; the sync goes with the last one.
  auto add = [&](std::uint32_t opcode, std::uint32_t code) {
    any = true;
    if (words + 4 + 3 > std::size(message)) {
      sent = sent && wayland::send_all(e->fd, message, words * sizeof(std::uint32_t));
      words = 0;
    }
    const std::uint32_t m[] = {e->fake_input_id, (16u << 16) | opcode, code, 0};
    std::copy(std::begin(m), std::end(m), message + words);
    words += 4;
  };
  for (int number = 1; number < static_cast<int>(std::size(button_is_held)); ++number)
    if (button_is_held[number].exchange(false))
      add(button_opcode, static_cast<std::uint32_t>(wayland::evdev_button(MouseButton{number})));
  for (ModifierKey key : {ModifierKey::shift, ModifierKey::ctrl, ModifierKey::alt})
    if (key_is_held[static_cast<int>(key)].exchange(false))
      add(keyboard_key_opcode, static_cast<std::uint32_t>(wayland::evdev_key(key)));
  for (std::uint32_t code = 0; code < 256; ++code)
    if (code_is_held[code].exchange(false)) add(keyboard_key_opcode, code);
  if (!any || !sent) return;
  const std::uint32_t sync[] = {1u, (12u << 16) | 0u, e->free_id};
  std::copy(std::begin(sync), std::end(sync), message + words);
  words += 3;
  if (wayland::send_all(e->fd, message, words * sizeof(std::uint32_t)))
    wayland::wait_for_answer(e->fd);
}

}  // namespace

// The connection that only the release of last resort writes to once it is set up.
struct EmergencyConnection : wayland::WireConnection {
  org_kde_kwin_fake_input* fake_input = nullptr;
  Emergency state;

  int wake[2] = {-1, -1};
  int done[2] = {-1, -1};
  std::thread releaser;

  ~EmergencyConnection() {
    Emergency* mine = &state;
    emergency.compare_exchange_strong(mine, nullptr);
    if (releaser.joinable()) {
      const char quit = 'q';
      if (::write(wake[1], &quit, 1) == 1)
        releaser.join();
      else
        releaser.detach();
    }
    for (int fd : {wake[0], wake[1], done[0], done[1]})
      if (fd >= 0) ::close(fd);
    if (fake_input) org_kde_kwin_fake_input_destroy(fake_input);
  }

  // The thread that lets go of what `injector` holds when the release of
  // last resort asks. It takes no signal: the handler that asks waits for it.
  void start_releaser(FakeInputInjector* injector) {
    if (::pipe2(wake, O_CLOEXEC) != 0) return;
    if (::pipe2(done, O_CLOEXEC) != 0) return;
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    releaser = std::thread([this, injector] {
      for (;;) {
        char asked;
        const ssize_t n = ::read(wake[0], &asked, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || asked == 'q') return;
        injector->release_held_keys();
        const char released = 'd';
        [[maybe_unused]] const ssize_t written = ::write(done[1], &released, 1);
      }
    });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    state.wake_fd = wake[1];
    state.done_fd = done[0];
  }
  bool open(const std::string& name) {
    display = wl_display_connect(name.empty() ? nullptr : name.c_str());
    if (!display) return false;
    registry = wl_display_get_registry(display);
    saw(registry);
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* registry, uint32_t name, const char* interface,
           uint32_t version) {
          auto* e = static_cast<EmergencyConnection*>(data);
          if (std::string_view(interface) != org_kde_kwin_fake_input_interface.name ||
              e->fake_input || version < 4)
            return;
          e->fake_input = static_cast<org_kde_kwin_fake_input*>(
              wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
          e->saw(e->fake_input);
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, this);
    if (!roundtrip() || !fake_input) return false;
    org_kde_kwin_fake_input_authenticate(fake_input, application_name, authentication_reason);
    if (!roundtrip()) return false;
    // From here on only the release writes to it; libwayland stays away.
    state.fd = socket_fd();
    state.fake_input_id = wl_proxy_get_id(reinterpret_cast<wl_proxy*>(fake_input));
    state.free_id = highest_id + 1;
    return true;
  }
};

namespace {

std::vector<ScreenRect> layout_of(Connection& c) {
  wl_display_roundtrip(c.display);
  return c.outputs.rects();
}

}  // namespace

OutputLayout::OutputLayout(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}
OutputLayout::~OutputLayout() = default;

std::vector<ScreenRect> OutputLayout::rects() {
  std::lock_guard lock(mutex_);
  return layout_of(*connection_);
}

namespace {

// The applications menu as the XDG menu rules find it: menus/ under the
// user's configuration, then each system one, named with the session's
// menu prefix ("plasma-" in a Plasma session).
bool applications_menu_found() {
  const char* home = std::getenv("HOME");
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  const char* config_dirs = std::getenv("XDG_CONFIG_DIRS");
  const char* prefix = std::getenv("XDG_MENU_PREFIX");
  std::vector<std::string> folders;
  if (config_home && *config_home)
    folders.emplace_back(config_home);
  else if (home && *home)
    folders.push_back(std::string(home) + "/.config");
  std::string dirs = config_dirs && *config_dirs ? config_dirs : "/etc/xdg";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (end > start) folders.push_back(dirs.substr(start, end - start));
    start = end + 1;
  }
  const std::string name = std::string("/menus/") + (prefix ? prefix : "") + "applications.menu";
  return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
    return ::access((folder + name).c_str(), R_OK) == 0;
  });
}

}  // namespace

std::string fake_input_refused_reason() {
  std::string why =
      "KWin does not offer Tumblewick its fake input (org_kde_kwin_fake_input): it does so only "
      "for a program installed with its desktop entry";
  if (!applications_menu_found())
    why +=
        ", and KDE Plasma 6 reads no desktop entry in a session without an applications menu "
        "(menus/applications.menu, or plasma-applications.menu of plasma-workspace), which this "
        "session lacks";
  return why + ".";
}

std::unique_ptr<FakeInputInjector> FakeInputInjector::connect(
    std::string& why_not, std::unique_ptr<OutputLayout>& kwin_layout) {
  kwin_layout.reset();
  auto c = std::make_unique<Connection>();
  if (!c->open(Connection::registry_listener, c.get(), why_not)) return nullptr;
  if (!c->fake_input) {
    why_not = c->is_kwin ? fake_input_refused_reason()
                         : "This Wayland desktop offers no fake input (org_kde_kwin_fake_input).";
    if (c->is_kwin) kwin_layout = std::make_unique<OutputLayout>(std::move(c));
    return nullptr;
  }
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(c->fake_input)) < 4) {
    why_not =
        "KWin's fake input is too old to place the pointer and press keys (version 4 "
        "is needed, KDE Plasma 5.24 or later).";
    return nullptr;
  }
  org_kde_kwin_fake_input_authenticate(c->fake_input, application_name, authentication_reason);
  if (wl_display_roundtrip(c->display) < 0) {
    why_not = "KWin refused Tumblewick its fake input.";
    return nullptr;
  }
  return std::unique_ptr<FakeInputInjector>(new FakeInputInjector(std::move(c)));
}

FakeInputInjector::FakeInputInjector(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

FakeInputInjector::~FakeInputInjector() {
  release_held_keys();
  if (emergency_) {
    Emergency* mine = &emergency_->state;
    if (emergency.compare_exchange_strong(mine, nullptr)) set_injected_key_releaser(nullptr);
  }
}

void FakeInputInjector::finish(const char* what) {
  wayland::finish_requests(connection_->display, what);
}

void FakeInputInjector::ensure_emergency() {
  if (emergency_) return;
  auto prepared = std::make_unique<EmergencyConnection>();
  if (!prepared->open(connection_->name))
    throw InputError(
        "Cannot hold a key or button: KWin refused a second fake input, which "
        "releases them if Tumblewick is killed.");
  prepared->start_releaser(this);
  emergency_ = std::move(prepared);
  emergency = &emergency_->state;
  set_injected_key_releaser(emergency_release);
}

void FakeInputInjector::send_motion(int x, int y) {
  Connection& c = *connection_;
  const auto layout = screen_layout_locked();
  if (layout.empty()) throw InputError("Cannot click: the Wayland compositor reports no output.");
  const bool on_screen = std::any_of(layout.begin(), layout.end(), [&](const ScreenRect& r) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  });
  if (!on_screen)
    throw InputError("Cannot click at (" + std::to_string(x) + ", " + std::to_string(y) +
                     "): the point lies outside every output.");
  // The pixel's top-left corner: windows round positions to the nearest
  // whole pixel, so its centre would land on the next one.
  org_kde_kwin_fake_input_pointer_motion_absolute(c.fake_input, wl_fixed_from_int(x),
                                                  wl_fixed_from_int(y));
}

namespace {
void send_button(org_kde_kwin_fake_input* fake_input, MouseButton button, bool pressed) {
  org_kde_kwin_fake_input_button(
      fake_input, static_cast<std::uint32_t>(wayland::evdev_button(button)),
      pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
}
}  // namespace

void FakeInputInjector::click(int x, int y, MouseButton button) {
  std::lock_guard lock(mutex_);
  wl_display_dispatch_pending(connection_->display);
  send_motion(x, y);
  send_button(connection_->fake_input, button, true);
  send_button(connection_->fake_input, button, false);
  finish("clicking");
}

void FakeInputInjector::move_pointer(int x, int y) {
  std::lock_guard lock(mutex_);
  wl_display_dispatch_pending(connection_->display);
  send_motion(x, y);
  finish("moving the pointer");
}

void FakeInputInjector::click_at_pointer(MouseButton button) {
  std::lock_guard lock(mutex_);
  wl_display_dispatch_pending(connection_->display);
  send_button(connection_->fake_input, button, true);
  send_button(connection_->fake_input, button, false);
  finish("clicking");
}

void FakeInputInjector::button_down(MouseButton button) {
  std::lock_guard lock(mutex_);
  ensure_emergency();
  // Marked before it goes down, so that no way out can miss it.
  if (button.number > 0 && button.number < static_cast<int>(std::size(button_is_held)))
    button_is_held[button.number] = true;
  if (std::find(held_buttons_.begin(), held_buttons_.end(), button) == held_buttons_.end())
    held_buttons_.push_back(button);
  send_button(connection_->fake_input, button, true);
  finish("pressing a button");
}

void FakeInputInjector::button_up(MouseButton button) {
  std::lock_guard lock(mutex_);
  send_button(connection_->fake_input, button, false);
  held_buttons_.erase(std::remove(held_buttons_.begin(), held_buttons_.end(), button),
                      held_buttons_.end());
  finish("releasing a button");
  if (button.number > 0 && button.number < static_cast<int>(std::size(button_is_held)))
    button_is_held[button.number] = false;
}

void FakeInputInjector::key_down(ModifierKey key) {
  std::lock_guard lock(mutex_);
  ensure_emergency();
  // Marked before it goes down, so that no way out can miss it.
  key_is_held[static_cast<int>(key)] = true;
  if (std::find(held_.begin(), held_.end(), key) == held_.end()) held_.push_back(key);
  org_kde_kwin_fake_input_keyboard_key(connection_->fake_input,
                                       static_cast<std::uint32_t>(wayland::evdev_key(key)),
                                       WL_KEYBOARD_KEY_STATE_PRESSED);
  finish("pressing a key");
}

void FakeInputInjector::key_up(ModifierKey key) {
  std::lock_guard lock(mutex_);
  org_kde_kwin_fake_input_keyboard_key(connection_->fake_input,
                                       static_cast<std::uint32_t>(wayland::evdev_key(key)),
                                       WL_KEYBOARD_KEY_STATE_RELEASED);
  held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
  finish("releasing a key");
  key_is_held[static_cast<int>(key)] = false;
}

void FakeInputInjector::scroll(ScrollDirection direction, int notches) {
  const bool vertical = direction == ScrollDirection::up || direction == ScrollDirection::down;
  // Down and right count up. Fake input's axis carries no notch, so clients
  // count its length: Qt reads 12 of its eighths of a degree per unit, and 10
  // units are the 120 of one notch.
  const int sign = direction == ScrollDirection::down || direction == ScrollDirection::right ? 1
                                                                                             : -1;
  std::lock_guard lock(mutex_);
  wl_display_dispatch_pending(connection_->display);
  for (int i = 0; i < notches; ++i)
    org_kde_kwin_fake_input_axis(
        connection_->fake_input,
        vertical ? WL_POINTER_AXIS_VERTICAL_SCROLL : WL_POINTER_AXIS_HORIZONTAL_SCROLL,
        wl_fixed_from_int(10 * sign));
  finish("turning the wheel");
}

void FakeInputInjector::send_code(std::uint32_t code, bool pressed) {
  // Marked before it goes down, so that no way out can miss it.
  if (pressed) code_is_held[code & 0xff] = true;
  org_kde_kwin_fake_input_keyboard_key(
      connection_->fake_input, code,
      pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  if (!pressed) code_is_held[code & 0xff] = false;
}

namespace {
// KWin's fake input presses keys by their codes, which KWin reads through the
// layout its keyboards have: the layout it gives every client.
wayland::KeymapPtr kwin_layout() {
  if (auto keymap = wayland::read_seat_keymap()) return keymap;
  return wayland::default_keymap();
}
}  // namespace

void FakeInputInjector::press_keys(const KeyCombination& keys) {
  const std::string what = "Cannot press " + combination_text(keys);
  const xkb_keysym_t sym = wayland::keysym_of_key_name(keys.key);
  if (sym == XKB_KEY_NoSymbol) throw InputError(what + ": '" + keys.key + "' is not a key name.");
  const wayland::KeymapPtr layout = kwin_layout();
  const auto place = layout ? wayland::find_key(layout.get(), sym) : std::nullopt;
  if (!place) throw InputError(what + ": KWin's keyboard layout has no " + keys.key + " key.");
  const std::vector<std::uint32_t> codes = wayland::combination_codes(keys.modifiers, *place);
  std::lock_guard lock(mutex_);
  ensure_emergency();
  for (std::uint32_t code : codes) send_code(code, true);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) send_code(*code, false);
  finish("pressing keys");
}

void FakeInputInjector::type_text(const std::string& text) {
  const std::vector<char32_t> characters = typed_characters(text);
  const wayland::KeymapPtr layout = kwin_layout();
  if (!layout) throw InputError("Cannot type: KWin's keyboard layout cannot be read.");
  // Fake input has keys only: what the layout lacks cannot be typed here.
  if (const std::string missing = wayland::untypable_characters(layout.get(), characters);
      !missing.empty())
    throw InputError("Cannot type the text: KWin's keyboard layout has no key for " + missing +
                     ", and KWin's fake input can only press the layout's keys.");
  std::lock_guard lock(mutex_);
  ensure_emergency();
  // A round trip now and then keeps KWin from falling far behind, and the
  // focused client with it.
  constexpr std::size_t per_round = 100;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (typing_stopped()) break;  // a stop request ends the typing, as it ends a wait
    const auto place = wayland::find_key(layout.get(), wayland::keysym_of_character(characters[i]));
    if (place->shift) send_code(KEY_LEFTSHIFT, true);
    if (place->level3) send_code(place->level3, true);
    send_code(place->evdev, true);
    send_code(place->evdev, false);
    if (place->level3) send_code(place->level3, false);
    if (place->shift) send_code(KEY_LEFTSHIFT, false);
    if ((i + 1) % per_round == 0) finish("typing");
  }
  finish("typing");
}

void FakeInputInjector::release_held_keys() noexcept {
  std::lock_guard lock(mutex_);
  bool codes_held = false;
  for (std::uint32_t code = 0; code < 256; ++code)
    if (code_is_held[code]) {
      codes_held = true;
      send_code(code, false);
    }
  if (held_.empty() && held_buttons_.empty()) {
    if (codes_held) wl_display_roundtrip(connection_->display);
    return;
  }
  for (MouseButton button : held_buttons_) send_button(connection_->fake_input, button, false);
  held_buttons_.clear();
  for (ModifierKey key : held_)
    org_kde_kwin_fake_input_keyboard_key(connection_->fake_input,
                                         static_cast<std::uint32_t>(wayland::evdev_key(key)),
                                         WL_KEYBOARD_KEY_STATE_RELEASED);
  held_.clear();
  wl_display_roundtrip(connection_->display);
  for (auto& held : key_is_held) held = false;
  for (auto& held : button_is_held) held = false;
}

std::vector<ScreenRect> FakeInputInjector::screen_layout() {
  std::lock_guard lock(mutex_);
  return screen_layout_locked();
}

std::vector<ScreenRect> FakeInputInjector::screen_layout_locked() {
  return layout_of(*connection_);
}

}  // namespace platform::kwin
