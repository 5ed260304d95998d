#include "platform/gnome/portal_route.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <algorithm>

#include "platform/gnome/mutter_injector.h"
#include "platform/typed_text.h"
#include "platform/wayland/evdev_codes.h"
#include "platform/wayland/keymap_keys.h"

namespace platform::gnome {
namespace {

// Asked for until the user takes the grant back in GNOME's settings.
constexpr std::uint32_t persist_until_revoked = 2;
// A portal that the bus has to start first may take a few seconds.
constexpr int probe_timeout_ms = 10000;

}  // namespace

bool portal_offers_remote_desktop() {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"),
      QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call.setArguments(
      {QStringLiteral("org.freedesktop.portal.RemoteDesktop"), QStringLiteral("version")});
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block,
                                                                probe_timeout_ms);
  return reply.type() == QDBusMessage::ReplyMessage &&
         reply.arguments().value(0).value<QDBusVariant>().variant().toUInt() >= 1;
}

PortalRouteInjector::~PortalRouteInjector() { release_held_keys(); }

void PortalRouteInjector::keep_grant(KeptGrant grant) {
  std::lock_guard lock(mutex_);
  grant_ = std::move(grant);
}

void PortalRouteInjector::start_session() {
  portal::SessionOptions options;
  options.persist_mode = persist_until_revoked;
  // A token that the portal no longer honours makes it ask the user again,
  // and it hands out a new one either way.
  options.restore_token = grant_.token;
  std::string why_not;
  session_ = portal::RemoteDesktopSession::start(options, why_not);
  if (!session_) throw InputError("Cannot inject input: " + why_not);
  // Each token is good for one session: the new one replaces it.
  const std::string& token = session_->restore_token();
  if (token != grant_.token) {
    grant_.token = token;
    if (grant_.keep) grant_.keep(token);
  }
}

template <class Send>
void PortalRouteInjector::send(Send&& what) {
  if (!session_) start_session();
  try {
    what();
  } catch (const InputError&) {
    // A session that GNOME or the user ended is asked for anew next time.
    session_.reset();
    throw;
  }
}

std::vector<PointerMove> PortalRouteInjector::route_to(int x, int y) {
  std::string why_not;
  const auto layout = read_mutter_layout(why_not);
  if (!layout) throw InputError("Cannot click: " + why_not);
  auto moves = corner_route(layout->monitors, layout->scaled_motion, {x, y}, why_not);
  if (moves.empty())
    throw InputError("Cannot click at (" + std::to_string(x) + ", " + std::to_string(y) +
                     ") exactly on this GNOME desktop: " + why_not);
  return moves;
}

void PortalRouteInjector::move_pointer(int x, int y) {
  std::lock_guard lock(mutex_);
  const auto moves = route_to(x, y);
  send([&] {
    for (const PointerMove& move : moves) session_->pointer_motion(move.dx, move.dy);
  });
}

void PortalRouteInjector::click_at_pointer(MouseButton button) {
  std::lock_guard lock(mutex_);
  const int code = wayland::evdev_button(button);
  send([&] {
    session_->pointer_button(code, true);
    session_->pointer_button(code, false);
  });
}

void PortalRouteInjector::button_down(MouseButton button) {
  std::lock_guard lock(mutex_);
  if (std::find(held_buttons_.begin(), held_buttons_.end(), button) == held_buttons_.end())
    held_buttons_.push_back(button);
  send([&] { session_->pointer_button(wayland::evdev_button(button), true); });
}

void PortalRouteInjector::button_up(MouseButton button) {
  std::lock_guard lock(mutex_);
  send([&] { session_->pointer_button(wayland::evdev_button(button), false); });
  held_buttons_.erase(std::remove(held_buttons_.begin(), held_buttons_.end(), button),
                      held_buttons_.end());
}

void PortalRouteInjector::click(int x, int y, MouseButton button) {
  std::lock_guard lock(mutex_);
  const auto moves = route_to(x, y);
  const int code = wayland::evdev_button(button);
  send([&] {
    for (const PointerMove& move : moves) session_->pointer_motion(move.dx, move.dy);
    session_->pointer_button(code, true);
    session_->pointer_button(code, false);
  });
}

void PortalRouteInjector::key_down(ModifierKey key) {
  std::lock_guard lock(mutex_);
  // Marked before it goes down, so that no way out can miss it.
  if (std::find(held_.begin(), held_.end(), key) == held_.end()) held_.push_back(key);
  send([&] { session_->keyboard_keycode(wayland::evdev_key(key), true); });
}

void PortalRouteInjector::key_up(ModifierKey key) {
  std::lock_guard lock(mutex_);
  send([&] { session_->keyboard_keycode(wayland::evdev_key(key), false); });
  held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
}

void PortalRouteInjector::scroll(ScrollDirection direction, int notches) {
  const wayland::AxisStep notch = wayland::axis_step(direction);
  std::lock_guard lock(mutex_);
  send([&] {
    for (int i = 0; i < notches; ++i) session_->pointer_axis_discrete(notch.axis, notch.step);
  });
}

void PortalRouteInjector::press_keys(const KeyCombination& keys) {
  const std::vector<xkb_keysym_t> syms = wayland::combination_keysyms(keys);
  std::lock_guard lock(mutex_);
  send([&] { portal::press_keysyms(*session_, syms, held_keysyms_); });
}

void PortalRouteInjector::type_text(const std::string& text) {
  const std::vector<char32_t> characters = typed_characters(text);
  wayland::refuse_untypable(characters, "GNOME");
  const std::vector<std::uint32_t> syms = wayland::keysyms_of_characters(characters);
  std::lock_guard lock(mutex_);
  // A stop request ends the typing, as it ends a wait.
  send([&] {
    portal::tap_keysyms(*session_, syms, held_keysyms_, [this] { return typing_stopped(); });
  });
}

void PortalRouteInjector::release_held_keys() noexcept {
  std::lock_guard lock(mutex_);
  for (auto sym = held_keysyms_.rbegin(); sym != held_keysyms_.rend(); ++sym) {
    if (!session_) break;
    try {
      session_->keyboard_keysym(*sym, false);
    } catch (const InputError&) {
      session_.reset();  // it has ended, and let go of its keys with it
    }
  }
  held_keysyms_.clear();
  // Without a session nothing is down: none is started for this.
  for (MouseButton button : held_buttons_) {
    if (!session_) break;
    try {
      session_->pointer_button(wayland::evdev_button(button), false);
    } catch (const InputError&) {
      session_.reset();  // it has ended, and let go of its buttons with it
    }
  }
  held_buttons_.clear();
  for (ModifierKey key : held_) {
    if (!session_) break;
    try {
      session_->keyboard_keycode(wayland::evdev_key(key), false);
    } catch (const InputError&) {
      session_.reset();  // it has ended, and let go of its keys with it
    }
  }
  held_.clear();
}

std::vector<ScreenRect> PortalRouteInjector::screen_layout() { return mutter_screen_rects(); }

}  // namespace platform::gnome
