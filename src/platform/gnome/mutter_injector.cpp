#include "platform/gnome/mutter_injector.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <algorithm>
#include <cmath>

#include "platform/typed_text.h"
#include "platform/wayland/evdev_codes.h"
#include "platform/wayland/keymap_keys.h"
#include "platform/wayland/seat_pointer.h"

namespace platform::gnome {
namespace {

// The limit for one call, not for an operation: a click makes several, and its caller waits for
// each in turn with the injector's lock held.
constexpr int call_timeout_ms = 5000;
constexpr const char* session_interface = "org.gnome.Mutter.RemoteDesktop.Session";

// A blocking call on the session bus; the reply, or an error reply.
QDBusMessage call_bus(const char* service, const QString& path, const char* interface,
                      const char* method, const QVariantList& arguments = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  return QDBusConnection::sessionBus().call(message, QDBus::Block, call_timeout_ms);
}

// Some errors carry a name but no message; the name then stands in, so that the user's text is not
// left with empty brackets.
std::string error_text(const QDBusMessage& reply) {
  std::string text = reply.errorMessage().toStdString();
  if (text.empty()) text = reply.errorName().toStdString();
  return text;
}

// Modifiers go out as their left-hand keys. Press and release must both use this mapping, or the
// release would name another key than the one held.
std::uint32_t keysym(ModifierKey key) {
  switch (key) {
    case ModifierKey::shift: return XKB_KEY_Shift_L;
    case ModifierKey::ctrl: return XKB_KEY_Control_L;
    case ModifierKey::alt: return XKB_KEY_Alt_L;
  }
  return XKB_KEY_Shift_L;
}

// One mode of a monitor: (s id, i width, i height, d refresh, d preferred
// scale, ad supported scales, a{sv} properties).
struct Mode {
  int width = 0;
  int height = 0;
  // Doubles as the sign that a current mode was found: if it is still false after all modes are
  // read, the monitor is left out of the result.
  bool current = false;
};

// The current mode's size of each monitor, by connector name.
std::vector<std::pair<QString, Mode>> current_modes(const QDBusArgument& monitors) {
  // The reads below follow the D-Bus signature member by member. Every structure and array that is
  // begun must be read to its end, unused members included, or the next read starts in the wrong
  // place.
  std::vector<std::pair<QString, Mode>> result;
  monitors.beginArray();
  while (!monitors.atEnd()) {
    monitors.beginStructure();
    QString connector, vendor, product, serial;
    monitors.beginStructure();
    monitors >> connector >> vendor >> product >> serial;
    monitors.endStructure();
    Mode current;
    monitors.beginArray();
    while (!monitors.atEnd()) {
      QString id;
      Mode mode;
      double refresh = 0, preferred_scale = 0;
      QList<double> scales;
      QVariantMap properties;
      monitors.beginStructure();
      monitors >> id >> mode.width >> mode.height >> refresh >> preferred_scale >> scales >>
          properties;
      monitors.endStructure();
      // The mode read from the bus has current unset, so copying it would clear the flag; it is
      // set after the copy.
      if (properties.value("is-current").toBool()) current = mode, current.current = true;
    }
    monitors.endArray();
    QVariantMap properties;
    monitors >> properties;
    monitors.endStructure();
    if (current.current) result.emplace_back(connector, current);
  }
  monitors.endArray();
  return result;
}

}  // namespace

// Gives an empty list when the layout cannot be read; the reason is dropped, since this form has
// no way to pass it on.
std::vector<ScreenRect> mutter_screen_rects() {
  std::string why_not;
  const auto layout = read_mutter_layout(why_not);
  std::vector<ScreenRect> rects;
  if (layout)
    for (const Monitor& m : layout->monitors) rects.push_back(m.rect);
  return rects;
}

// Asks mutter afresh at each call, so a changed arrangement is seen. On success there is at least
// one monitor, and monitors and connectors have equal length: entry i of both describes the same
// logical monitor. On failure why_not says why.
std::optional<MutterLayout> read_mutter_layout(std::string& why_not) {
  const QDBusMessage reply = call_bus(display_config_service, "/org/gnome/Mutter/DisplayConfig",
                                      "org.gnome.Mutter.DisplayConfig", "GetCurrentState");
  const QVariantList values = reply.arguments();
  // QDBusArgument reads an answer of another shape as nonsense or stops the
  // program, so the shape is checked before anything is read: (u serial,
  // a((ssss)a(siiddada{sv})a{sv}) monitors, a(iiduba(ssss)a{sv}) logical
  // monitors, a{sv} properties).
  static const QString current_state_signature = QStringLiteral(
      "ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}");
  if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() != current_state_signature) {
    why_not =
        "GNOME told the monitor layout in a form Tumblewick does not know (D-Bus signature '" +
        reply.signature().toStdString() + "').";
    return std::nullopt;
  }
  // Error replies pass the signature check above, which looks at real replies only, and end here
  // with their own text.
  if (reply.type() != QDBusMessage::ReplyMessage || values.size() != 4) {
    why_not = "GNOME did not tell the monitor layout (" +
              (reply.type() == QDBusMessage::ErrorMessage ? error_text(reply)
                                                          : std::string("an unknown answer")) +
              ").";
    return std::nullopt;
  }
  const auto modes = current_modes(values[1].value<QDBusArgument>());
  QVariantMap properties = qdbus_cast<QVariantMap>(values[3].value<QDBusArgument>());
  MutterLayout layout;
  // Layout mode 1 is logical (steps in logical pixels), 2 physical.
  const unsigned layout_mode = properties.value("layout-mode", 1u).toUInt();
  // This flag also decides the units of the rectangles below: physical pixels when it is set,
  // logical ones when not.
  layout.scaled_motion = layout_mode == 2;

  // Logical monitors: (i x, i y, d scale, u transform, b primary, a(ssss)
  // monitors, a{sv} properties).
  const QDBusArgument logical = values[2].value<QDBusArgument>();
  // The argument is const on purpose: QDBusArgument has const overloads of beginArray and
  // beginStructure for reading, while the others are for writing.
  logical.beginArray();
  while (!logical.atEnd()) {
    int x = 0, y = 0;
    double scale = 1;
    uint transform = 0;
    bool primary = false;
    logical.beginStructure();
    logical >> x >> y >> scale >> transform >> primary;
    int width = 0, height = 0;
    QString first_connector;
    logical.beginArray();
    while (!logical.atEnd()) {
      QString connector, vendor, product, serial;
      logical.beginStructure();
      logical >> connector >> vendor >> product >> serial;
      logical.endStructure();
      // Joins the two lists by connector name, because the logical monitor has a position and a
      // scale but no size of its own.
      for (const auto& [name, mode] : modes) {
        if (name != connector) continue;
        // Mirrored monitors share the logical monitor: the first one sets its size.
        if (width == 0) width = mode.width, height = mode.height, first_connector = name;
      }
    }
    logical.endArray();
    QVariantMap logical_properties;
    logical >> logical_properties;
    logical.endStructure();
    if (transform % 2 == 1) std::swap(width, height);  // turned by 90 or 270 degrees
    // In the logical layout a mode of 3840x2160 at scale 1.5 becomes 2560x1440. The turn comes
    // first, so a quarter-turned one ends as 1440x2560. A scale of zero or less is not divided by.
    if (!layout.scaled_motion && scale > 0) {
      width = static_cast<int>(std::lround(width / scale));
      height = static_cast<int>(std::lround(height / scale));
    }
    // The size is still zero when no connector had a current mode; such an entry is skipped. Both
    // lists grow together here, which keeps their indexes matched.
    if (width > 0 && height > 0) {
      layout.monitors.push_back({{x, y, width, height}, scale});
      layout.connectors.push_back(first_connector.toStdString());
    }
  }
  logical.endArray();
  if (layout.monitors.empty()) {
    why_not = "GNOME reports no monitor.";
    return std::nullopt;
  }
  return layout;
}

// Only checks that the service is there; no remote control session is opened yet. That waits for
// the first operation, so a successful connect does not promise that GNOME will grant a session.
std::unique_ptr<MutterInjector> MutterInjector::connect(std::string& why_not) {
  // A desktop session always says where its bus is; without it the bus
  // library would try to start one of its own.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    why_not =
        "There is no session bus (DBUS_SESSION_BUS_ADDRESS is not set), where GNOME offers "
        "remote control of the pointer.";
    return nullptr;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    why_not = "Tumblewick cannot reach the session bus (" +
              bus.lastError().message().toStdString() +
              "), where GNOME offers remote control of the pointer.";
    return nullptr;
  }
  // The reply must be tested for validity before its value counts: a failed query is treated like
  // a missing service.
  const auto registered = bus.interface()->isServiceRegistered(remote_desktop_service);
  if (!registered.isValid() || !registered.value()) {
    why_not = "This desktop is not GNOME: the session bus has no org.gnome.Mutter.RemoteDesktop.";
    return nullptr;
  }
  return std::unique_ptr<MutterInjector>(new MutterInjector);
}

// The release needs the session still open, so it comes before the session's end. It takes the
// lock itself, which is why the lock is taken here only afterwards.
MutterInjector::~MutterInjector() {
  release_held_keys();
  std::lock_guard lock(mutex_);
  end_session();
}

// The caller holds the lock. The reply to Stop is ignored: path and streams are forgotten even if
// it fails, so the next operation starts anew. Without a session this does nothing harmful and may
// be called twice.
void MutterInjector::end_session() noexcept {
  // Stopping the remote control session also ends its screen cast session.
  if (!session_path_.empty())
    call_bus(remote_desktop_service, QString::fromStdString(session_path_), session_interface,
             "Stop");
  session_path_.clear();
  streams_.clear();
}

// Reports the session as it stands and opens none, so the answer is none before the first
// operation and again after a refused call.
Positioning MutterInjector::positioning() {
  std::lock_guard lock(mutex_);
  if (session_path_.empty()) return Positioning::none;
  return streams_.empty() ? Positioning::corner : Positioning::absolute;
}

// Tries for a session with absolute positions and returns its path, or an empty string when any
// step fails; it does not throw for a refusal, since start_session then falls back to a plain
// session. The order matters: the remote desktop session comes first, because the screen cast is
// tied to its id, and Start comes last, when the streams are already asked for.
std::string MutterInjector::start_screen_cast_session() {
  const auto registered = QDBusConnection::sessionBus().interface()->isServiceRegistered(
      screen_cast_service);
  if (!registered.isValid() || !registered.value()) return {};
  std::string why_not;
  const auto layout = read_mutter_layout(why_not);
  if (!layout) return {};
  const QDBusMessage created = call_bus(remote_desktop_service, "/org/gnome/Mutter/RemoteDesktop",
                                        "org.gnome.Mutter.RemoteDesktop", "CreateSession");
  if (created.type() != QDBusMessage::ReplyMessage || created.arguments().size() != 1) return {};
  const QString path = created.arguments()[0].value<QDBusObjectPath>().path();
  // Whatever fails from here on ends the session again.
  session_path_ = path.toStdString();
  const QDBusMessage id = call_bus(remote_desktop_service, path, "org.freedesktop.DBus.Properties",
                                   "Get", {session_interface, "SessionId"});
  // Properties.Get wraps its result in a variant, hence the double unpacking. An error or an empty
  // answer gives an empty id, which the next test treats as failure.
  const QString session_id = id.type() == QDBusMessage::ReplyMessage && !id.arguments().empty()
                                 ? id.arguments()[0].value<QDBusVariant>().variant().toString()
                                 : QString();
  if (session_id.isEmpty()) {
    end_session();
    return {};
  }
  const QDBusMessage cast = call_bus(screen_cast_service, "/org/gnome/Mutter/ScreenCast",
                                     "org.gnome.Mutter.ScreenCast", "CreateSession",
                                     {QVariantMap{{"remote-desktop-session-id", session_id}}});
  if (cast.type() != QDBusMessage::ReplyMessage || cast.arguments().size() != 1) {
    end_session();
    return {};
  }
  const QString cast_path = cast.arguments()[0].value<QDBusObjectPath>().path();
  // One refused monitor gives up the whole attempt, so a session kept from here has a stream for
  // every connector in the layout just read.
  for (const std::string& connector : layout->connectors) {
    const QDBusMessage stream = call_bus(screen_cast_service, cast_path,
                                         "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                                         {QString::fromStdString(connector), QVariantMap{}});
    if (stream.type() != QDBusMessage::ReplyMessage || stream.arguments().size() != 1) {
      end_session();
      return {};
    }
    // Stored under the connector name, not an index, because a later layout may list the monitors
    // in another order.
    streams_.emplace_back(connector,
                          stream.arguments()[0].value<QDBusObjectPath>().path().toStdString());
  }
  // mutter makes the streams' PipeWire nodes here, and refuses the start when
  // it cannot reach PipeWire.
  const QDBusMessage started = call_bus(remote_desktop_service, path, session_interface, "Start");
  if (started.type() != QDBusMessage::ReplyMessage) {
    end_session();
    return {};
  }
  return session_path_;
}

// The caller holds the lock. Every operation that sends events comes through here first, since
// session_call needs a session path. When it returns, a session was open or has just been started;
// when none can be had, it throws.
void MutterInjector::ensure_session() {
  if (!session_path_.empty()) return;
  // With no mouse plugged in, the windows get their pointer only once this
  // session's own device is there: the first click waits for it.
  wayland::SeatPointer seat;
  // Asked before the session starts, because afterwards the session's own device could already
  // count as a pointer.
  const bool wait_for_device = seat.lacks_pointer();
  start_session();
  if (!wait_for_device) return;
  // mutter plugs the session's pointer in at its first event: a motion by
  // nothing brings it without moving the pointer.
  session_call("NotifyPointerMotionRelative", {0.0, 0.0}, "moving the pointer");
  seat.wait_for_pointer(DEVICE_DEADLINE);
}

// The fallback session has no streams, and that is how positioning and move_locked later tell that
// only relative steps are possible. The path is stored only after Start succeeds, so a throw
// leaves no half-open session for ensure_session to take as ready.
void MutterInjector::start_session() {
  if (!start_screen_cast_session().empty()) return;
  const QDBusMessage created = call_bus(remote_desktop_service, "/org/gnome/Mutter/RemoteDesktop",
                                        "org.gnome.Mutter.RemoteDesktop", "CreateSession");
  if (created.type() != QDBusMessage::ReplyMessage || created.arguments().size() != 1)
    throw InputError("Cannot inject input: GNOME refused a remote control session (" +
                     error_text(created) + ").");
  const std::string path = created.arguments()[0].value<QDBusObjectPath>().path().toStdString();
  const QDBusMessage started = call_bus(remote_desktop_service, QString::fromStdString(path),
                                        session_interface, "Start");
  if (started.type() != QDBusMessage::ReplyMessage)
    throw InputError("Cannot inject input: GNOME did not start the remote control session (" +
                     error_text(started) + ").");
  session_path_ = path;
}

// Sends one event to the open session; `what` completes the error text, as in "GNOME refused
// pressing a button". After a throw the lists of held keys and buttons stay as they are;
// release_held_keys clears them if no new session has come by then.
void MutterInjector::session_call(const char* method, const QVariantList& arguments,
                                  const char* what) {
  const QDBusMessage reply = call_bus(remote_desktop_service, QString::fromStdString(session_path_),
                                      session_interface, method, arguments);
  if (reply.type() == QDBusMessage::ReplyMessage) return;
  // A session that GNOME ended (its screen locked, the user stopped the
  // sharing, a recorded monitor went away) is started anew with the next
  // operation.
  session_path_.clear();
  streams_.clear();
  throw InputError(std::string("Cannot inject input: GNOME refused ") + what + " (" +
                   error_text(reply) + ").");
}

// Needs a stream for this monitor, which move_locked checks beforehand; without one the loop would
// end and nothing be sent. The position counts from the monitor's own corner: with the monitor at
// x 1920, scale 2 and the logical layout, target x 2020 becomes (2020 - 1920) * 2 = 200.
void MutterInjector::move_absolute(const MutterLayout& layout, std::size_t monitor,
                                   ScreenPoint target) {
  const Monitor& m = layout.monitors[monitor];
  // A stream counts in the monitor's pixels: in the logical layout those are
  // the logical ones times the monitor's scale.
  const double scale = layout.scaled_motion ? 1.0 : m.scale;
  // mutter places a move on a monitor's stream by the monitor's layout at
  // once, before PipeWire has taken the stream up (only a virtual monitor's
  // stream drops moves until then), so the first move needs no wait.
  for (const auto& [connector, stream] : streams_) {
    if (connector != layout.connectors[monitor]) continue;
    session_call("NotifyPointerMotionAbsolute",
                 {QString::fromStdString(stream), (target.x - m.rect.x) * scale,
                  (target.y - m.rect.y) * scale},
                 "moving the pointer");
    return;
  }
}

// Move, press and release happen under one lock, so no other operation of this injector can shift
// the pointer between them. A move that fails throws before any button goes down.
void MutterInjector::click(int x, int y, MouseButton button) {
  std::lock_guard lock(mutex_);
  move_locked(x, y);
  const std::int32_t code = wayland::evdev_button(button);
  session_call("NotifyPointerButton", {code, true}, "pressing a button");
  session_call("NotifyPointerButton", {code, false}, "releasing a button");
}

void MutterInjector::move_pointer(int x, int y) {
  std::lock_guard lock(mutex_);
  move_locked(x, y);
}

// The caller holds the lock. Reads the layout, finds the target's monitor, makes sure of a fitting
// session and then goes absolutely if there is a stream, or by relative steps if not. The layout
// checks come before the session, so a point off the monitors opens none.
void MutterInjector::move_locked(int x, int y) {
  std::string why_not;
  const auto layout = read_mutter_layout(why_not);
  if (!layout) throw InputError("Cannot click: " + why_not);
  const auto on_monitor = std::find_if(layout->monitors.begin(), layout->monitors.end(),
                                       [&](const Monitor& m) {
                                         return x >= m.rect.x && x < m.rect.x + m.rect.width &&
                                                y >= m.rect.y && y < m.rect.y + m.rect.height;
                                       });
  if (on_monitor == layout->monitors.end()) {
    // Called for its explanation only: the target is on no monitor, so it gives no moves and fills
    // why_not.
    corner_route(layout->monitors, layout->scaled_motion, {x, y}, why_not);
    throw InputError("Cannot click at (" + std::to_string(x) + ", " + std::to_string(y) +
                     ") exactly on this GNOME desktop: " + why_not);
  }
  const std::size_t monitor = static_cast<std::size_t>(on_monitor - layout->monitors.begin());
  // Looks at streams_ anew at each call. It is asked twice, before and after ensure_session,
  // because a new session may have brought other streams.
  auto recorded = [&] {
    return std::any_of(streams_.begin(), streams_.end(), [&](const auto& stream) {
      return stream.first == layout->connectors[monitor];
    });
  };
  // A monitor that came after the session's start has no stream yet: a new
  // session records it.
  if (!streams_.empty() && !recorded()) end_session();
  // A session without streams is kept as it is, since a missing stream says nothing about new
  // monitors there.
  ensure_session();
  if (recorded()) {
    move_absolute(*layout, monitor, {x, y});
  } else {
    const auto moves = corner_route(layout->monitors, layout->scaled_motion, {x, y}, why_not);
    // A valid route has at least one move, so an empty one is a refusal. It is thrown before the
    // first step, and the pointer has not been moved.
    if (moves.empty())
      throw InputError("Cannot click at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") exactly on this GNOME desktop: " + why_not);
    for (const PointerMove& move : moves)
      session_call("NotifyPointerMotionRelative", {move.dx, move.dy}, "moving the pointer");
  }
}

// Needs neither layout nor target, so it also works on arrangements where move_locked would
// refuse.
void MutterInjector::click_at_pointer(MouseButton button) {
  std::lock_guard lock(mutex_);
  ensure_session();
  const std::int32_t code = wayland::evdev_button(button);
  session_call("NotifyPointerButton", {code, true}, "pressing a button");
  session_call("NotifyPointerButton", {code, false}, "releasing a button");
}

void MutterInjector::button_down(MouseButton button) {
  std::lock_guard lock(mutex_);
  ensure_session();
  // Each button is listed once even if pressed twice, and before the event is sent: if the call
  // fails midway, the button still counts as held and is not forgotten.
  if (std::find(held_buttons_.begin(), held_buttons_.end(), button) == held_buttons_.end())
    held_buttons_.push_back(button);
  session_call("NotifyPointerButton", {wayland::evdev_button(button), true}, "pressing a button");
}

void MutterInjector::button_up(MouseButton button) {
  std::lock_guard lock(mutex_);
  ensure_session();
  // Taken off the list only after GNOME accepted the release. If the call throws, the button stays
  // listed.
  session_call("NotifyPointerButton", {wayland::evdev_button(button), false}, "releasing a button");
  held_buttons_.erase(std::remove(held_buttons_.begin(), held_buttons_.end(), button),
                      held_buttons_.end());
}

void MutterInjector::send_key(ModifierKey key, bool pressed, const char* what) {
  session_call("NotifyKeyboardKeysym", {static_cast<uint>(keysym(key)), pressed}, what);
}

void MutterInjector::key_down(ModifierKey key) {
  std::lock_guard lock(mutex_);
  ensure_session();
  // Marked before it goes down, so that no way out can miss it.
  if (std::find(held_.begin(), held_.end(), key) == held_.end()) held_.push_back(key);
  send_key(key, true, "pressing a key");
}

void MutterInjector::key_up(ModifierKey key) {
  std::lock_guard lock(mutex_);
  ensure_session();
  send_key(key, false, "releasing a key");
  held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
}

// Sends one event per notch, so 3 notches make three calls. Zero or a negative count turns
// nothing, though the session is still opened; the direction lies in the step, not in the count's
// sign.
void MutterInjector::scroll(ScrollDirection direction, int notches) {
  const wayland::AxisStep notch = wayland::axis_step(direction);
  std::lock_guard lock(mutex_);
  ensure_session();
  for (int i = 0; i < notches; ++i)
    session_call("NotifyPointerAxisDiscrete", {static_cast<uint>(notch.axis), notch.step},
                 "turning the wheel");
}

// Unlike the modifiers in held_, a keysym is listed once per press, so a repeated one needs as
// many releases.
void MutterInjector::send_keysym(std::uint32_t sym, bool pressed, const char* what) {
  // Marked before it goes down, so that no way out can miss it.
  if (pressed) held_keysyms_.push_back(sym);
  session_call("NotifyKeyboardKeysym", {static_cast<uint>(sym), pressed}, what);
  if (!pressed) {
    // Removes the latest press only: from A, B, A a release of A leaves A, B. The base of a
    // reverse iterator points one element further on, hence std::next before base().
    auto last = std::find(held_keysyms_.rbegin(), held_keysyms_.rend(), sym);
    if (last != held_keysyms_.rend()) held_keysyms_.erase(std::next(last).base());
  }
}

void MutterInjector::press_keys(const KeyCombination& keys) {
  const std::vector<xkb_keysym_t> syms = wayland::combination_keysyms(keys);
  std::lock_guard lock(mutex_);
  ensure_session();
  // Down in the given order and up in reverse, so that keys listed first, such as modifiers, are
  // still held while the later ones go down and up. If a call throws midway, the keys already down
  // stay in held_keysyms_.
  for (xkb_keysym_t sym : syms) send_keysym(sym, true, "pressing keys");
  for (auto sym = syms.rbegin(); sym != syms.rend(); ++sym)
    send_keysym(*sym, false, "releasing keys");
}

void MutterInjector::type_text(const std::string& text) {
  const std::vector<char32_t> characters = typed_characters(text);
  wayland::refuse_untypable(characters, "GNOME");
  std::lock_guard lock(mutex_);
  ensure_session();
  for (char32_t c : characters) {
    if (typing_stopped()) return;  // a stop request ends the typing, as it ends a wait
    const xkb_keysym_t sym = wayland::keysym_of_character(c);
    send_keysym(sym, true, "typing");
    send_keysym(sym, false, "typing");
  }
}

// Takes the lock itself, so it must not be called with it held. It uses call_bus and ignores the
// replies: session_call throws, which would end the program in a noexcept function and skip the
// remaining releases.
void MutterInjector::release_held_keys() noexcept {
  std::lock_guard lock(mutex_);
  // Without a session there is nowhere to send a release, so the lists are just cleared. That
  // keeps old entries from being released in a later session that never pressed them.
  if ((held_.empty() && held_buttons_.empty() && held_keysyms_.empty()) || session_path_.empty()) {
    held_.clear();
    held_buttons_.clear();
    held_keysyms_.clear();
    return;
  }
  // Latest press first, as press_keys does it. The modifiers of key_down come last, so keys and
  // buttons are let go while those are still held.
  for (auto sym = held_keysyms_.rbegin(); sym != held_keysyms_.rend(); ++sym)
    call_bus(remote_desktop_service, QString::fromStdString(session_path_), session_interface,
             "NotifyKeyboardKeysym", {static_cast<uint>(*sym), false});
  held_keysyms_.clear();
  for (MouseButton button : held_buttons_)
    call_bus(remote_desktop_service, QString::fromStdString(session_path_), session_interface,
             "NotifyPointerButton", {wayland::evdev_button(button), false});
  held_buttons_.clear();
  for (ModifierKey key : held_)
    call_bus(remote_desktop_service, QString::fromStdString(session_path_), session_interface,
             "NotifyKeyboardKeysym", {static_cast<uint>(keysym(key)), false});
  held_.clear();
}

// Needs no lock and no session, because it reads the layout from mutter and touches no member.
std::vector<ScreenRect> MutterInjector::screen_layout() { return mutter_screen_rects(); }

}  // namespace platform::gnome
