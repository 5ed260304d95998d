/*
 * Turns the portal's two-step exchange into one blocking call. call_request registers the path it
 * expects, makes the call and sleeps in ResponseHub::wait, while the Response signal fills the
 * entry on the bus's thread and wakes it. The threads meet in answers_, under mutex_: an entry
 * without a value is still awaited, a missing entry is not wanted. The hub must be listening
 * before a request is made, and the wait must not run on the bus's thread, which has to deliver
 * the answer.
 */
#include "platform/portal/request.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QThread>
#include <atomic>
#include <unistd.h>

namespace platform::portal {
namespace {

const QString request_interface = QStringLiteral("org.freedesktop.portal.Request");
const QString response_signal = QStringLiteral("Response");
const char* const response_slot = SLOT(response(uint, QVariantMap, QDBusMessage));

std::atomic<unsigned> serial{0};

}  // namespace

QString new_token(const char* what) {
  return QStringLiteral("tumblewick_%1_%2_%3")
      .arg(QString::fromLatin1(what))
      .arg(static_cast<qulonglong>(getpid()))
      .arg(serial.fetch_add(1));
}

bool ResponseHub::listen(QDBusConnection& bus) {
  // Qt lets an object be pushed only from the thread it lives in, and only while it has no parent.
  moveToThread(bus.interface()->thread());
  // The empty path matches every Request object, so one connection serves all requests and
  // response() sorts them by path.
  return bus.connect(portal_service, QString(), request_interface, response_signal, this,
                     response_slot);
}

void ResponseHub::stop_listening(QDBusConnection& bus) {
  bus.disconnect(portal_service, QString(), request_interface, response_signal, this,
                 response_slot);
}

void ResponseHub::expect(const QString& path) {
  std::lock_guard lock(mutex_);
  // wait() calls this again after call_request did; an answer that arrived in between must not be
  // overwritten.
  if (!answers_.contains(path)) answers_.insert(path, std::nullopt);
}

std::optional<Response> ResponseHub::wait(const QString& path, std::chrono::milliseconds timeout) {
  expect(path);
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so an early answer returns at once and a zero timeout
  // merely removes the entry.
  answered_.wait_for(lock, timeout, [&] { return answers_.value(path).has_value(); });
  return answers_.take(path);
}

std::size_t ResponseHub::held() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(answers_.size());
}

void ResponseHub::response(uint code, const QVariantMap& results, const QDBusMessage& message) {
  std::lock_guard lock(mutex_);
  const auto expected = answers_.find(message.path());
  if (expected == answers_.end()) return;
  *expected = Response{code, results};
  // Waits for different paths share this condition, so all wake and each looks at its own path.
  answered_.notify_all();
}

RequestAnswer call_request(QDBusConnection& bus, ResponseHub& hub, const QString& interface,
                           const QString& method, QList<QVariant> args, QVariantMap options,
                           std::chrono::milliseconds timeout) {
  const QString token = new_token("request");
  options.insert(QStringLiteral("handle_token"), token);
  args.append(options);
  QDBusMessage call = QDBusMessage::createMethodCall(portal_service, portal_path, interface,
                                                     method);
  call.setArguments(args);
  // The path the portal builds of the token is expected before the call: the
  // answer may come before the call's reply is read.
  QString sender = bus.baseService().mid(1);  // ":1.42" -> "1_42"
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  // With sender 1_42, process 77 and serial 0 this ends in /request/1_42/tumblewick_request_77_0.
  const QString predicted = portal_path + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                            token;
  hub.expect(predicted);
  const QDBusMessage reply = bus.call(call, QDBus::Block, call_timeout_ms);
  RequestAnswer answer;
  if (reply.type() != QDBusMessage::ReplyMessage) {
    hub.wait(predicted, std::chrono::milliseconds(0));  // expected no longer
    answer.error = reply.errorMessage();
    return answer;
  }
  answer.called = true;
  // A portal older than the predictable paths names its own.
  QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
  if (path.isEmpty()) path = predicted;
  // Without this the predicted entry would stay in answers_ for good, as the wait below takes only
  // the other path.
  if (path != predicted) hub.wait(predicted, std::chrono::milliseconds(0));
  answer.response = hub.wait(path, timeout);
  return answer;
}

}  // namespace platform::portal
