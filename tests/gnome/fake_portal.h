#pragma once
// A desktop portal of the test's own on a headless mutter's bus, standing in
// for GNOME's, whose questions no headless test can answer. It grants every
// RemoteDesktop session as if the user said yes (and counts the times it
// would have asked), hands out single-use restore tokens, passes the input on
// to mutter's own remote desktop as GNOME's portal does, and, when offered,
// binds GlobalShortcuts and sends Activated on the test's word. It records
// the options it was given.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <mutex>
#include <set>

#include "gnome/headless_mutter.h"

namespace gnome_test {

class FakePortal : public QDBusVirtualObject {
public:
  struct Seen {
    std::vector<uint> persist_modes;
    std::vector<std::string> restore_tokens;  // given to SelectDevices
    int asked = 0;                            // sessions the user would have been asked for
    int buttons = 0;                          // button presses and releases passed on
    std::vector<std::pair<std::string, std::string>> shortcuts;  // id, preferred_trigger
  };

  // `known_tokens` are grants from an earlier run that the portal honours.
  FakePortal(const std::string& bus_address, bool global_shortcuts,
             std::set<std::string> known_tokens = {})
      : name_(QStringLiteral("fake portal %1").arg(reinterpret_cast<quintptr>(this))),
        global_shortcuts_(global_shortcuts), known_(std::move(known_tokens)) {
    bus_ = QDBusConnection::connectToBus(QString::fromStdString(bus_address), name_);
    // mutter's session that the input goes on to.
    QDBusMessage created = bus_.call(QDBusMessage::createMethodCall(
        mutter, "/org/gnome/Mutter/RemoteDesktop", mutter, "CreateSession"));
    mutter_session_ = created.arguments().value(0).value<QDBusObjectPath>().path();
    bus_.call(QDBusMessage::createMethodCall(mutter, mutter_session_, mutter_session, "Start"));
    // Calls are taken on the bus's own thread, as no event loop runs here;
    // none comes before the portal's name is on the bus.
    ok_ = !mutter_session_.isEmpty() &&
          bus_.registerVirtualObject(portal_path, this, QDBusConnection::SubPath);
    moveToThread(bus_.interface()->thread());
    ok_ = ok_ && bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
  }
  ~FakePortal() override {
    bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    bus_.unregisterObject(portal_path, QDBusConnection::UnregisterTree);
    bus_.call(QDBusMessage::createMethodCall(mutter, mutter_session_, mutter_session, "Stop"));
    bus_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name_);
  }

  bool ok() const { return ok_; }
  Seen seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::string last_token() const {
    std::lock_guard lock(mutex_);
    return "grant-" + std::to_string(issued_);
  }
  // Whether a GlobalShortcuts session has bound its shortcuts.
  bool bound() const {
    std::lock_guard lock(mutex_);
    return !shortcut_session_.isEmpty();
  }
  // The user pressed the shortcut `id` (and lets it go).
  void activate(const std::string& id) {
    QString session;
    {
      std::lock_guard lock(mutex_);
      session = shortcut_session_;
    }
    for (const char* member : {"Activated", "Deactivated"}) {
      QDBusMessage signal = QDBusMessage::createSignal(portal_path, shortcuts_interface, member);
      signal.setArguments({QVariant::fromValue(QDBusObjectPath(session)),
                           QString::fromStdString(id), QVariant::fromValue(qulonglong(0)),
                           QVariantMap()});
      bus_.send(signal);
    }
  }

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString interface = message.interface();
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (interface == QStringLiteral("org.freedesktop.DBus.Properties") && member == "Get") {
      const QString of = args.value(0).toString();
      if (of == remote_desktop || (of == shortcuts_interface && global_shortcuts_))
        return reply(connection, message, {QVariant::fromValue(QDBusVariant(2u))});
      connection.send(message.createErrorReply(QDBusError::UnknownProperty, "no such interface"));
      return true;
    }
    if (interface == remote_desktop || (interface == shortcuts_interface && global_shortcuts_))
      return portal_call(message, connection, interface == shortcuts_interface);
    if (member == "Close") return reply(connection, message, {});
    return false;
  }

private:
  static constexpr const char* mutter = "org.gnome.Mutter.RemoteDesktop";
  static constexpr const char* mutter_session = "org.gnome.Mutter.RemoteDesktop.Session";
  static inline const QString portal_path = QStringLiteral("/org/freedesktop/portal/desktop");
  static inline const QString remote_desktop = QStringLiteral(
      "org.freedesktop.portal.RemoteDesktop");
  static inline const QString shortcuts_interface = QStringLiteral(
      "org.freedesktop.portal.GlobalShortcuts");

  static bool reply(const QDBusConnection& connection, const QDBusMessage& message,
                    const QVariantList& values) {
    connection.send(message.createReply(values));
    return true;
  }

  // A call that answers through a Request object: its path now, the answer
  // as the Response signal right after.
  void answer(const QDBusConnection& connection, const QDBusMessage& message,
              const QVariantMap& options, const QVariantMap& results) {
    QString sender = message.service().mid(1);
    sender.replace('.', '_');
    const QString request = portal_path + "/request/" + sender + "/" +
                            options.value("handle_token").toString();
    reply(connection, message, {QVariant::fromValue(QDBusObjectPath(request))});
    QDBusMessage response = QDBusMessage::createSignal(
        request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    response.setArguments({0u, results});
    connection.send(response);
  }

  void pass_on(const QDBusConnection& connection, const char* method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(mutter, mutter_session_, mutter_session,
                                                       method);
    call.setArguments(args);
    connection.send(call);  // in order, unanswered, as the portal would
  }

  bool portal_call(const QDBusMessage& message, const QDBusConnection& connection, bool shortcuts) {
    const QString member = message.member();
    const QVariantList args = message.arguments();
    std::lock_guard lock(mutex_);
    if (member == "CreateSession") {
      const QVariantMap options = qdbus_cast<QVariantMap>(args.value(0));
      QString sender = message.service().mid(1);
      sender.replace('.', '_');
      const QString session = portal_path + "/session/" + sender + "/" +
                              options.value("session_handle_token").toString();
      answer(connection, message, options, {{"session_handle", session}});
      return true;
    }
    if (member == "SelectDevices") {
      const QVariantMap options = qdbus_cast<QVariantMap>(args.value(1));
      seen_.persist_modes.push_back(options.value("persist_mode").toUInt());
      restore_token_ = options.value("restore_token").toString().toStdString();
      seen_.restore_tokens.push_back(restore_token_);
      answer(connection, message, options, {});
      return true;
    }
    if (member == "Start" && !shortcuts) {
      // A token is good once; an unknown one makes GNOME ask the user again.
      if (known_.erase(restore_token_) == 0) ++seen_.asked;
      const std::string token = "grant-" + std::to_string(++issued_);
      known_.insert(token);
      answer(connection, message, qdbus_cast<QVariantMap>(args.value(2)),
             {{"devices", 3u}, {"restore_token", QString::fromStdString(token)}});
      return true;
    }
    if (member == "BindShortcuts") {
      const QDBusArgument list = args.value(1).value<QDBusArgument>();
      list.beginArray();
      while (!list.atEnd()) {
        QString id;
        QVariantMap options;
        list.beginStructure();
        list >> id >> options;
        list.endStructure();
        seen_.shortcuts.emplace_back(id.toStdString(),
                                     options.value("preferred_trigger").toString().toStdString());
      }
      list.endArray();
      shortcut_session_ = args.value(0).value<QDBusObjectPath>().path();
      answer(connection, message, qdbus_cast<QVariantMap>(args.value(3)), {});
      return true;
    }
    if (member == "NotifyPointerMotion") {
      pass_on(connection, "NotifyPointerMotionRelative", {args.value(2), args.value(3)});
    } else if (member == "NotifyPointerButton") {
      ++seen_.buttons;
      pass_on(connection, "NotifyPointerButton", {args.value(2), args.value(3).toUInt() == 1});
    } else if (member == "NotifyKeyboardKeycode") {
      pass_on(connection, "NotifyKeyboardKeycode",
              {QVariant::fromValue(args.value(2).toUInt()), args.value(3).toUInt() == 1});
    } else if (member == "NotifyKeyboardKeysym") {
      pass_on(connection, "NotifyKeyboardKeysym",
              {QVariant::fromValue(args.value(2).toUInt()), args.value(3).toUInt() == 1});
    } else if (member == "NotifyPointerAxisDiscrete") {
      pass_on(connection, "NotifyPointerAxisDiscrete",
              {QVariant::fromValue(args.value(2).toUInt()), args.value(3).toInt()});
    } else {
      return false;
    }
    return reply(connection, message, {});
  }

  QString name_;
  bool global_shortcuts_;
  QDBusConnection bus_{QString()};
  QString mutter_session_;
  bool ok_ = false;
  mutable std::mutex mutex_;
  Seen seen_;
  std::set<std::string> known_;
  std::string restore_token_;
  int issued_ = 0;
  QString shortcut_session_;
};

}  // namespace gnome_test
