#pragma once
// The desktop portal's requests: a method that answers at once with the path
// of a Request object, and later, through that object's Response signal, with
// the outcome.

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

class QDBusMessage;

namespace platform::portal {

inline const QString portal_service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString portal_path = QStringLiteral("/org/freedesktop/portal/desktop");
inline constexpr int call_timeout_ms = 25000;

// A handle token unique in this process; the portal builds its paths of it.
QString new_token(const char* what);

struct Response {
  std::uint32_t code = 2;  // 0 granted, 1 turned down by the user, 2 failed
  QVariantMap results;
};

// Takes the Response signals of a connection's requests. It lives on the
// bus's own thread, so that answers arrive without an event loop of the
// caller's; it is deleted on the caller's side once it no longer listens.
class ResponseHub : public QObject {
  Q_OBJECT
public:
  // Moves the hub to the bus's thread and connects it; false when the bus
  // would not.
  bool listen(QDBusConnection& bus);
  void stop_listening(QDBusConnection& bus);
  // Makes the hub keep the answer for `path` when it comes; the answers for
  // paths nobody waits on are dropped, whoever sends them.
  void expect(const QString& path);
  // The answer for `path`, once it came or at the timeout; the path is no
  // longer expected after.
  std::optional<Response> wait(const QString& path, std::chrono::milliseconds timeout);
  // How many paths are expected or answered and not yet taken.
  std::size_t held() const;

public slots:
  void response(uint code, const QVariantMap& results, const QDBusMessage& message);

private:
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  QHash<QString, std::optional<Response>> answers_;  // by expected path
};

struct RequestAnswer {
  bool called = false;               // false when the portal refused the call itself
  QString error;                     // the bus's words for that refusal
  std::optional<Response> response;  // empty when none came in time
};

// Calls `method` of the portal's `interface` with `args` and then `options`
// (which gets the request's handle token), and waits up to `timeout` for the
// Response.
RequestAnswer call_request(QDBusConnection& bus, ResponseHub& hub, const QString& interface,
                           const QString& method, QList<QVariant> args, QVariantMap options,
                           std::chrono::milliseconds timeout);

}  // namespace platform::portal
