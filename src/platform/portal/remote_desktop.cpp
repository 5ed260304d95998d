#include "platform/portal/remote_desktop.h"

#include "platform/portal/request.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>
#include <chrono>
#include <mutex>
#include <optional>

namespace platform::portal {
namespace {

const QString remote_desktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
// Device types are bits, so this mask is 3. It is both what is asked for and what must be granted.
constexpr std::uint32_t keyboard_and_pointer = 1 | 2;

}  // namespace

// Owns the connection, the hub and the session handle. Being filled step by step, it must be
// destructible at each stage.
struct RemoteDesktopSession::State {
  QString connection_name;
  QDBusConnection bus{QString()};
  ResponseHub* hub = nullptr;
  QString session_handle;
  std::string restore_token;
  std::uint32_t devices = 0;
  int answer_timeout_ms = 120000;
  std::mutex mutex;  // one call at a time, in order

  // The session is closed first, while the bus can still carry the call. The bus handle is then
  // dropped before its name is disconnected, since QtDBus keeps a connection open as long as a
  // handle refers to it. An empty handle or a null hub means that step was never reached.
  ~State() {
    if (!session_handle.isEmpty()) {
      bus.call(QDBusMessage::createMethodCall(portal_service, session_handle,
                                              QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Close")),
               QDBus::Block, call_timeout_ms);
    }
    if (hub) hub->stop_listening(bus);
    bus = QDBusConnection(QString());
    if (!connection_name.isEmpty()) QDBusConnection::disconnectFromBus(connection_name);
    delete hub;
  }

  bool listen() {
    // Stored before listening, so that the destructor deletes it even when listening fails.
    hub = new ResponseHub;
    return hub->listen(bus);
  }

  // Calls a method that answers through a Request object, and waits for the
  // answer. Empty with `why_not` set when it failed or was refused.
  std::optional<QVariantMap> request(const QString& method, QList<QVariant> args,
                                     QVariantMap options, const char* what, std::string& why_not,
                                     int timeout_ms) {
    // Takes no lock: start() is the one caller, and no other thread can know the state yet.
    const RequestAnswer answer = call_request(bus, *hub, remote_desktop, method, std::move(args),
                                              std::move(options),
                                              std::chrono::milliseconds(timeout_ms));
    // The order matters, because the response holds a code only if one arrived. Code 1 means the
    // user cancelled, 0 success, anything else a failure.
    if (!answer.called) {
      why_not = std::string("The desktop portal refused ") + what + ": " +
                answer.error.toStdString();
    } else if (!answer.response) {
      why_not = std::string("The desktop portal did not answer in time (") + what + ").";
    } else if (answer.response->code == 1) {
      why_not = std::string("Permission to control the pointer and keyboard was not given (") +
                what + ").";
    } else if (answer.response->code != 0) {
      why_not = std::string(
                    "The desktop portal could not grant control of the pointer and "
                    "keyboard (") +
                what + ").";
    } else {
      return answer.response->results;
    }
    return std::nullopt;
  }

  void notify(const QString& method, QList<QVariant> values, const QVariantMap& options = {}) {
    // Held until the reply is in, so events from several threads reach the portal whole and one
    // after the other.
    std::lock_guard lock(mutex);
    if (session_handle.isEmpty())
      throw InputError("Cannot inject input: the desktop portal's session has ended.");
    // Notify methods take the session and the options first and the event's own values after them:
    // a motion of (5, -3) goes out as session, {}, 5, -3.
    QList<QVariant> args{QVariant::fromValue(QDBusObjectPath(session_handle)), options};
    args.append(values);
    QDBusMessage call = QDBusMessage::createMethodCall(portal_service, portal_path, remote_desktop,
                                                       method);
    call.setArguments(args);
    // Waiting for the reply costs a round trip for each event, but it is how a refusal or an ended
    // session becomes an exception for the caller.
    const QDBusMessage reply = bus.call(call, QDBus::Block, call_timeout_ms);
    if (reply.type() != QDBusMessage::ReplyMessage)
      throw InputError("Cannot inject input: the desktop portal refused it (" +
                       reply.errorMessage().toStdString() + ").");
  }
};

// Each failure fills why_not and returns null, and leaving the function destroys the state, which
// closes what was opened. Blocks while the user is being asked.
std::unique_ptr<RemoteDesktopSession> RemoteDesktopSession::start(const SessionOptions& options,
                                                                  std::string& why_not) {
  auto state = std::make_unique<State>();
  state->answer_timeout_ms = options.answer_timeout_ms;
  state->connection_name = new_token("bus");
  state->bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, state->connection_name);
  if (!state->bus.isConnected()) {
    why_not = "Tumblewick cannot reach the session bus, so it cannot ask the desktop portal.";
    return nullptr;
  }
  // Must come before the first request, or its answer could arrive unheard.
  if (!state->listen()) {
    why_not = "Tumblewick cannot listen for the desktop portal's answers.";
    return nullptr;
  }
  QDBusMessage version_call = QDBusMessage::createMethodCall(
      portal_service, portal_path, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  version_call.setArguments({remote_desktop, QStringLiteral("version")});
  const QDBusMessage version_reply = state->bus.call(version_call, QDBus::Block, call_timeout_ms);
  // An error here means there is no portal or it lacks this interface, which is reported before
  // any session is made.
  if (version_reply.type() != QDBusMessage::ReplyMessage) {
    why_not =
        "The desktop portal offers no remote desktop (org.freedesktop.portal.RemoteDesktop): " +
        version_reply.errorMessage().toStdString();
    return nullptr;
  }
  const uint version = version_reply.arguments().value(0).value<QDBusVariant>().variant().toUInt();

  const auto created = state->request(
      QStringLiteral("CreateSession"), {},
      {{QStringLiteral("session_handle_token"), new_token("session")}}, "creating a session",
      why_not, call_timeout_ms);
  if (!created) return nullptr;
  // Stored in the state at once, so a failure in a later step still closes the session.
  state->session_handle = created->value(QStringLiteral("session_handle")).toString();
  if (state->session_handle.isEmpty()) {
    why_not = "The desktop portal made a remote desktop session without a handle.";
    return nullptr;
  }
  const QVariant session = QVariant::fromValue(QDBusObjectPath(state->session_handle));

  QVariantMap select{{QStringLiteral("types"), QVariant::fromValue(keyboard_and_pointer)}};
  // Both options exist only from version 2 of the interface on, and a token is sent only along
  // with a wish to persist. An unreadable version counts as 0 and leaves them out.
  if (version >= 2 && options.persist_mode != 0) {
    select.insert(QStringLiteral("persist_mode"), QVariant::fromValue(options.persist_mode));
    if (!options.restore_token.empty())
      select.insert(QStringLiteral("restore_token"), QString::fromStdString(options.restore_token));
  }
  // The portal accepts a choice of devices only between creating and starting the session.
  if (!state->request(QStringLiteral("SelectDevices"), {session}, select, "choosing the devices",
                      why_not, call_timeout_ms))
    return nullptr;
  // The step at which the user may be asked, so it alone gets the caller's longer timeout.
  const auto started = state->request(QStringLiteral("Start"), {session, QString()}, {},
                                      "starting the session", why_not, options.answer_timeout_ms);
  if (!started) return nullptr;
  state->devices = started->value(QStringLiteral("devices")).toUInt();
  // Empty when the portal gave no token, which callers must expect.
  state->restore_token = started->value(QStringLiteral("restore_token")).toString().toStdString();
  // The user may grant less than was asked. Devices 1 or 2 alone are refused, while 7 passes,
  // because extra bits are ignored.
  if ((state->devices & keyboard_and_pointer) != keyboard_and_pointer) {
    why_not = "The desktop portal granted no pointer and keyboard to control.";
    return nullptr;
  }
  return std::unique_ptr<RemoteDesktopSession>(new RemoteDesktopSession(std::move(state)));
}

RemoteDesktopSession::RemoteDesktopSession(std::unique_ptr<State> state)
    : state_(std::move(state)) {}

// Defined here because destroying the unique_ptr needs the complete State, which only this source
// file has.
RemoteDesktopSession::~RemoteDesktopSession() = default;

void RemoteDesktopSession::pointer_motion(double dx, double dy) {
  state_->notify(QStringLiteral("NotifyPointerMotion"), {dx, dy});
}

void RemoteDesktopSession::pointer_button(int code, bool pressed) {
  // QtDBus derives the D-Bus type from the variant, so the casts matter: the portal expects a
  // signed code and an unsigned state, 1 for pressed and 0 for released.
  state_->notify(QStringLiteral("NotifyPointerButton"),
                 {code, QVariant::fromValue(static_cast<uint>(pressed ? 1 : 0))});
}

void RemoteDesktopSession::keyboard_keycode(int code, bool pressed) {
  state_->notify(QStringLiteral("NotifyKeyboardKeycode"),
                 {code, QVariant::fromValue(static_cast<uint>(pressed ? 1 : 0))});
}

void RemoteDesktopSession::keyboard_keysym(std::uint32_t keysym, bool pressed) {
  // The portal takes the keysym as a signed integer, unlike the state after it.
  state_->notify(
      QStringLiteral("NotifyKeyboardKeysym"),
      {static_cast<int>(keysym), QVariant::fromValue(static_cast<uint>(pressed ? 1 : 0))});
}

void RemoteDesktopSession::pointer_axis_discrete(std::uint32_t axis, int steps) {
  state_->notify(QStringLiteral("NotifyPointerAxisDiscrete"),
                 {QVariant::fromValue(static_cast<uint>(axis)), steps});
}

void RemoteDesktopSession::pointer_axis(double dx, double dy) {
  // Tells the portal that the scroll ends with this event, so each call is a complete turn and
  // needs no closing one.
  const QVariantMap finish{{QStringLiteral("finish"), true}};
  state_->notify(QStringLiteral("NotifyPointerAxis"), {dx, dy}, finish);
}

// Written only in start(), before the session is handed out, so it is read without the lock.
const std::string& RemoteDesktopSession::restore_token() const { return state_->restore_token; }
std::uint32_t RemoteDesktopSession::devices() const { return state_->devices; }

void press_keysyms(RemoteDesktopSession& session, const std::vector<std::uint32_t>& syms,
                   std::vector<std::uint32_t>& held) {
  // All keys go down in the given order and up in reverse, so Ctrl, Alt, T are released as T, Alt,
  // Ctrl and the modifiers cover the whole press of T.
  for (std::uint32_t sym : syms) {
    held.push_back(sym);  // before it goes down
    session.keyboard_keysym(sym, true);
  }
  for (auto sym = syms.rbegin(); sym != syms.rend(); ++sym) {
    session.keyboard_keysym(*sym, false);
    // Removed only after the release went through. If a call throws, held still lists the keys
    // that may be down, for the caller to release.
    held.pop_back();
  }
}

void tap_keysyms(RemoteDesktopSession& session, const std::vector<std::uint32_t>& syms,
                 std::vector<std::uint32_t>& held, const std::function<bool()>& stopped) {
  for (std::uint32_t sym : syms) {
    if (stopped && stopped()) return;
    held.push_back(sym);
    session.keyboard_keysym(sym, true);
    session.keyboard_keysym(sym, false);
    held.pop_back();
  }
}

}  // namespace platform::portal
