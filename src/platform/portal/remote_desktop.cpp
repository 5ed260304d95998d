#include "platform/portal/remote_desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QThread>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace platform::portal {
namespace {

const QString portal_service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portal_path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString remote_desktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString request_interface = QStringLiteral("org.freedesktop.portal.Request");
const QString response_signal = QStringLiteral("Response");
const char* const response_slot = SLOT(response(uint, QVariantMap, QDBusMessage));
constexpr int call_timeout_ms = 25000;
constexpr std::uint32_t keyboard_and_pointer = 1 | 2;

std::atomic<unsigned> serial{0};

// A handle token unique in this process; the portal builds its paths of it.
QString new_token(const char* what) {
  return QStringLiteral("tumblewick_%1_%2_%3")
      .arg(QString::fromLatin1(what))
      .arg(static_cast<qulonglong>(getpid()))
      .arg(serial.fetch_add(1));
}

}  // namespace

// Takes the Response signals of the session's requests. It lives on the
// bus's own thread, so that answers arrive without an event loop of the
// caller's, and it is deleted on the caller's side once the bus is gone.
class ResponseHub : public QObject {
  Q_OBJECT
public:
  struct Answer {
    std::uint32_t code = 2;
    QVariantMap results;
  };
  std::optional<Answer> wait(const QString& path, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!answered_.wait_for(lock, timeout, [&] { return answers_.contains(path); }))
      return std::nullopt;
    return answers_.take(path);
  }

public slots:
  void response(uint code, const QVariantMap& results, const QDBusMessage& message) {
    std::lock_guard lock(mutex_);
    answers_.insert(message.path(), Answer{code, results});
    answered_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable answered_;
  QHash<QString, Answer> answers_;
};

struct RemoteDesktopSession::State {
  QString connection_name;
  QDBusConnection bus{QString()};
  ResponseHub* hub = nullptr;
  QString session_handle;
  std::string restore_token;
  std::uint32_t devices = 0;
  int answer_timeout_ms = 120000;
  std::mutex mutex;  // one call at a time, in order

  ~State() {
    if (!session_handle.isEmpty()) {
      bus.call(QDBusMessage::createMethodCall(portal_service, session_handle,
                                              QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Close")),
               QDBus::Block, call_timeout_ms);
    }
    if (hub)
      bus.disconnect(portal_service, QString(), request_interface, response_signal, hub,
                     response_slot);
    bus = QDBusConnection(QString());
    if (!connection_name.isEmpty()) QDBusConnection::disconnectFromBus(connection_name);
    delete hub;
  }

  bool listen() {
    hub = new ResponseHub;
    hub->moveToThread(bus.interface()->thread());
    return bus.connect(portal_service, QString(), request_interface, response_signal, hub,
                       response_slot);
  }

  QString request_path(const QString& token) const {
    QString sender = bus.baseService();
    sender.remove(0, 1);  // ":1.42" -> "1_42"
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portal_path + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
  }

  // Calls a method that answers through a Request object, and waits for the
  // answer. Empty with `why_not` set when it failed or was refused.
  std::optional<QVariantMap> request(const QString& method, QList<QVariant> args,
                                     QVariantMap options, const char* what, std::string& why_not,
                                     int timeout_ms) {
    const QString token = new_token("request");
    options.insert(QStringLiteral("handle_token"), token);
    args.append(options);
    std::optional<QVariantMap> result;
    QDBusMessage call = QDBusMessage::createMethodCall(portal_service, portal_path, remote_desktop,
                                                       method);
    call.setArguments(args);
    const QDBusMessage reply = bus.call(call, QDBus::Block, call_timeout_ms);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      why_not = std::string("The desktop portal refused ") + what + ": " +
                reply.errorMessage().toStdString();
      return result;
    }
    // A portal older than the predictable paths names its own.
    QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (path.isEmpty()) path = request_path(token);
    const auto answer = hub->wait(path, std::chrono::milliseconds(timeout_ms));
    if (!answer) {
      why_not = std::string("The desktop portal did not answer in time (") + what + ").";
    } else if (answer->code == 1) {
      why_not = std::string("Permission to control the pointer and keyboard was not given (") +
                what + ").";
    } else if (answer->code != 0) {
      why_not = std::string(
                    "The desktop portal could not grant control of the pointer and "
                    "keyboard (") +
                what + ").";
    } else {
      result = answer->results;
    }
    return result;
  }

  void notify(const QString& method, QList<QVariant> values) {
    std::lock_guard lock(mutex);
    if (session_handle.isEmpty())
      throw InputError("Cannot inject input: the desktop portal's session has ended.");
    QList<QVariant> args{QVariant::fromValue(QDBusObjectPath(session_handle)), QVariantMap()};
    args.append(values);
    QDBusMessage call = QDBusMessage::createMethodCall(portal_service, portal_path, remote_desktop,
                                                       method);
    call.setArguments(args);
    const QDBusMessage reply = bus.call(call, QDBus::Block, call_timeout_ms);
    if (reply.type() != QDBusMessage::ReplyMessage)
      throw InputError("Cannot inject input: the desktop portal refused it (" +
                       reply.errorMessage().toStdString() + ").");
  }
};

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
  if (!state->listen()) {
    why_not = "Tumblewick cannot listen for the desktop portal's answers.";
    return nullptr;
  }
  QDBusMessage version_call = QDBusMessage::createMethodCall(
      portal_service, portal_path, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  version_call.setArguments({remote_desktop, QStringLiteral("version")});
  const QDBusMessage version_reply = state->bus.call(version_call, QDBus::Block, call_timeout_ms);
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
  state->session_handle = created->value(QStringLiteral("session_handle")).toString();
  if (state->session_handle.isEmpty()) {
    why_not = "The desktop portal made a remote desktop session without a handle.";
    return nullptr;
  }
  const QVariant session = QVariant::fromValue(QDBusObjectPath(state->session_handle));

  QVariantMap select{{QStringLiteral("types"), QVariant::fromValue(keyboard_and_pointer)}};
  if (version >= 2 && options.persist_mode != 0) {
    select.insert(QStringLiteral("persist_mode"), QVariant::fromValue(options.persist_mode));
    if (!options.restore_token.empty())
      select.insert(QStringLiteral("restore_token"), QString::fromStdString(options.restore_token));
  }
  if (!state->request(QStringLiteral("SelectDevices"), {session}, select, "choosing the devices",
                      why_not, call_timeout_ms))
    return nullptr;
  const auto started = state->request(QStringLiteral("Start"), {session, QString()}, {},
                                      "starting the session", why_not, options.answer_timeout_ms);
  if (!started) return nullptr;
  state->devices = started->value(QStringLiteral("devices")).toUInt();
  state->restore_token = started->value(QStringLiteral("restore_token")).toString().toStdString();
  if ((state->devices & keyboard_and_pointer) != keyboard_and_pointer) {
    why_not = "The desktop portal granted no pointer and keyboard to control.";
    return nullptr;
  }
  return std::unique_ptr<RemoteDesktopSession>(new RemoteDesktopSession(std::move(state)));
}

RemoteDesktopSession::RemoteDesktopSession(std::unique_ptr<State> state)
    : state_(std::move(state)) {}

RemoteDesktopSession::~RemoteDesktopSession() = default;

void RemoteDesktopSession::pointer_motion(double dx, double dy) {
  state_->notify(QStringLiteral("NotifyPointerMotion"), {dx, dy});
}

void RemoteDesktopSession::pointer_button(int code, bool pressed) {
  state_->notify(QStringLiteral("NotifyPointerButton"),
                 {code, QVariant::fromValue(static_cast<uint>(pressed ? 1 : 0))});
}

void RemoteDesktopSession::keyboard_keycode(int code, bool pressed) {
  state_->notify(QStringLiteral("NotifyKeyboardKeycode"),
                 {code, QVariant::fromValue(static_cast<uint>(pressed ? 1 : 0))});
}

const std::string& RemoteDesktopSession::restore_token() const { return state_->restore_token; }
std::uint32_t RemoteDesktopSession::devices() const { return state_->devices; }

}  // namespace platform::portal

#include "remote_desktop.moc"
