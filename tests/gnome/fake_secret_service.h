#pragma once
// A secret store of the test's own on a headless mutter's bus: the parts of
// the Secret Service that a client of libsecret uses to find, keep and read
// back a password in the default collection, which is open. Secrets travel
// in the "plain" session, as libsecret falls back to it when a service
// offers no other. It records what it holds.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <map>
#include <mutex>
#include <string>

namespace gnome_test {

// A secret as the Secret Service passes it: (oayays).
struct FakeSecret {
  QDBusObjectPath session;
  QByteArray parameters;
  QByteArray value;
  QString content_type;
};
inline QDBusArgument& operator<<(QDBusArgument& out, const FakeSecret& secret) {
  out.beginStructure();
  out << secret.session << secret.parameters << secret.value << secret.content_type;
  out.endStructure();
  return out;
}
inline const QDBusArgument& operator>>(const QDBusArgument& in, FakeSecret& secret) {
  in.beginStructure();
  in >> secret.session >> secret.parameters >> secret.value >> secret.content_type;
  in.endStructure();
  return in;
}

}  // namespace gnome_test

Q_DECLARE_METATYPE(gnome_test::FakeSecret)
using FakeSecretMap = QMap<QDBusObjectPath, gnome_test::FakeSecret>;
using FakeAttributes = QMap<QString, QString>;
Q_DECLARE_METATYPE(FakeSecretMap)

namespace gnome_test {

class FakeSecretService : public QDBusVirtualObject {
public:
  struct Item {
    std::map<std::string, std::string> attributes;
    std::string label;
    std::string secret;
  };

  explicit FakeSecretService(const std::string& bus_address)
      : name_(QStringLiteral("fake secrets %1").arg(reinterpret_cast<quintptr>(this))) {
    qDBusRegisterMetaType<FakeSecret>();
    qDBusRegisterMetaType<FakeSecretMap>();
    qDBusRegisterMetaType<FakeAttributes>();
    bus_ = QDBusConnection::connectToBus(QString::fromStdString(bus_address), name_);
    ok_ = bus_.registerVirtualObject(root, this, QDBusConnection::SubPath);
    moveToThread(bus_.interface()->thread());
    ok_ = ok_ && bus_.registerService(QStringLiteral("org.freedesktop.secrets"));
  }
  ~FakeSecretService() override {
    bus_.unregisterService(QStringLiteral("org.freedesktop.secrets"));
    bus_.unregisterObject(root, QDBusConnection::UnregisterTree);
    bus_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name_);
  }

  bool ok() const { return ok_; }
  std::map<QString, Item> items() const {
    std::lock_guard lock(mutex_);
    return items_;
  }

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString path = message.path();
    const QString member = message.member();
    const QVariantList args = message.arguments();
    std::lock_guard lock(mutex_);
    if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties")) {
      if (member != "GetAll" && member != "Get") return false;
      const QVariantMap all = properties(path);
      if (member == "GetAll") return reply(connection, message, {all});
      return reply(connection, message,
                   {QVariant::fromValue(QDBusVariant(all.value(args.value(1).toString())))});
    }
    if (path == root && member == "OpenSession") {
      if (args.value(0).toString() != "plain") {
        connection.send(message.createErrorReply(QDBusError::NotSupported, "plain only"));
        return true;
      }
      return reply(connection, message,
                   {QVariant::fromValue(QDBusVariant(QString())),
                    QVariant::fromValue(QDBusObjectPath(session))});
    }
    if (path == root && member == "ReadAlias")
      return reply(connection, message, {QVariant::fromValue(QDBusObjectPath(collection))});
    if (member == "SearchItems") {
      const QList<QDBusObjectPath> found = matching(qdbus_cast<FakeAttributes>(args.value(0)));
      if (path == root)
        return reply(connection, message,
                     {QVariant::fromValue(found), QVariant::fromValue(QList<QDBusObjectPath>())});
      return reply(connection, message, {QVariant::fromValue(found)});
    }
    if (path == root && member == "GetSecrets") {
      FakeSecretMap secrets;
      for (const QDBusObjectPath& item : qdbus_cast<QList<QDBusObjectPath>>(args.value(0)))
        if (items_.count(item.path())) secrets.insert(item, secret_of(item.path()));
      return reply(connection, message, {QVariant::fromValue(secrets)});
    }
    if (items_.count(path) && member == "GetSecret")
      return reply(connection, message, {QVariant::fromValue(secret_of(path))});
    if (path == collection && member == "CreateItem") {
      const QVariantMap given = qdbus_cast<QVariantMap>(args.value(0));
      const FakeAttributes attributes = qdbus_cast<FakeAttributes>(
          given.value("org.freedesktop.Secret.Item.Attributes"));
      const FakeSecret secret = qdbus_cast<FakeSecret>(args.value(1));
      Item item{{},
                given.value("org.freedesktop.Secret.Item.Label").toString().toStdString(),
                secret.value.toStdString()};
      for (auto at = attributes.begin(); at != attributes.end(); ++at)
        item.attributes[at.key().toStdString()] = at.value().toStdString();
      QString made;
      const QList<QDBusObjectPath> same = matching(attributes);
      if (args.value(2).toBool() && !same.isEmpty()) {
        made = same.front().path();
      } else {
        made = collection + "/" + QString::number(++count_);
      }
      items_[made] = std::move(item);
      return reply(connection, message,
                   {QVariant::fromValue(QDBusObjectPath(made)),
                    QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
    }
    return false;
  }

private:
  static inline const QString root = QStringLiteral("/org/freedesktop/secrets");
  static inline const QString collection = QStringLiteral(
      "/org/freedesktop/secrets/collection/login");
  static inline const QString session = QStringLiteral("/org/freedesktop/secrets/session/1");

  static bool reply(const QDBusConnection& connection, const QDBusMessage& message,
                    const QVariantList& values) {
    connection.send(message.createReply(values));
    return true;
  }

  QList<QDBusObjectPath> matching(const FakeAttributes& wanted) const {
    QList<QDBusObjectPath> found;
    for (const auto& [path, item] : items_) {
      bool all = true;
      for (auto at = wanted.begin(); at != wanted.end(); ++at) {
        const auto there = item.attributes.find(at.key().toStdString());
        all = all && there != item.attributes.end() && there->second == at.value().toStdString();
      }
      if (all) found.append(QDBusObjectPath(path));
    }
    return found;
  }

  FakeSecret secret_of(const QString& path) const {
    return {QDBusObjectPath(session),
            {},
            QByteArray::fromStdString(items_.at(path).secret),
            QStringLiteral("text/plain")};
  }

  QVariantMap properties(const QString& path) const {
    if (path == root)
      return {{"Collections",
               QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)})}};
    QVariantMap common{{"Locked", false},
                       {"Created", QVariant::fromValue(qulonglong(0))},
                       {"Modified", QVariant::fromValue(qulonglong(0))}};
    if (path == collection) {
      QList<QDBusObjectPath> all;
      for (const auto& entry : items_) all.append(QDBusObjectPath(entry.first));
      common["Items"] = QVariant::fromValue(all);
      common["Label"] = QStringLiteral("Login");
      return common;
    }
    if (const auto item = items_.find(path); item != items_.end()) {
      FakeAttributes attributes;
      for (const auto& [key, value] : item->second.attributes)
        attributes.insert(QString::fromStdString(key), QString::fromStdString(value));
      common["Attributes"] = QVariant::fromValue(attributes);
      common["Label"] = QString::fromStdString(item->second.label);
    }
    return common;
  }

  QString name_;
  QDBusConnection bus_{QString()};
  bool ok_ = false;
  mutable std::mutex mutex_;
  std::map<QString, Item> items_;
  int count_ = 0;
};

}  // namespace gnome_test
