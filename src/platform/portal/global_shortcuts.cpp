/*
 * Binds a table of hotkeys in a portal session and runs their actions on a thread of the
 * listener's own. The constructor opens a bus connection, subscribes to the signals, makes the
 * session and binds the keys, and only then starts the thread. A press arrives in ShortcutHub on
 * the bus's thread, waits in a queue guarded by a mutex, and is matched by its id to the table on
 * the listener's thread. Shutdown has to run as stop, join, close, because the thread uses the hub
 * until it returns.
 */
#include "platform/portal/global_shortcuts.h"

#include "platform/portal/request.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace platform::portal {
namespace {

const QString shortcuts_interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// Qt finds a slot by this text at run time, so it must follow the declarations in ShortcutHub,
// argument types included. A mismatch still compiles and shows only when connecting fails.
const char* const activated_slot = SLOT(
    activated(QDBusObjectPath, QString, qulonglong, QVariantMap));
const char* const deactivated_slot = SLOT(
    deactivated(QDBusObjectPath, QString, qulonglong, QVariantMap));
// The desktop may ask the user to confirm the keys.
constexpr std::chrono::seconds answer_timeout{120};

// The shortcut's id: the hotkey's text form ("F9", "Ctrl+Alt+R"), the same
// at every run, so that the desktop finds the user's choice again.
QString shortcut_id(const KeyCombination& key) {
  return QString::fromStdString(combination_text(key));
}

// Doubles as the test for the interface: without a portal or without GlobalShortcuts the reply is
// an error message, which both callers check by its type.
QDBusMessage get_version(QDBusConnection bus) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      portal_service, portal_path, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  call.setArguments({shortcuts_interface, QStringLiteral("version")});
  return bus.call(call, QDBus::Block, call_timeout_ms);
}

// (s id, a{sv} options): a shortcut as BindShortcuts takes it.
struct Shortcut {
  QString id;
  QVariantMap options;
};

}  // namespace
}  // namespace platform::portal

// Has to stand at global scope, after Shortcut is complete and before the first
// QVariant::fromValue on it, hence the namespaces closed above and opened again below.
Q_DECLARE_METATYPE(platform::portal::Shortcut)

namespace platform::portal {
namespace {

// The structure markers make id and options one D-Bus struct; without them they would be
// marshalled as two separate values.
QDBusArgument& operator<<(QDBusArgument& out, const Shortcut& shortcut) {
  out.beginStructure();
  out << shortcut.id << shortcut.options;
  out.endStructure();
  return out;
}

// qDBusRegisterMetaType requires this reading operator as well as the writing one. Fields must be
// read in the order they are written.
const QDBusArgument& operator>>(const QDBusArgument& in, Shortcut& shortcut) {
  in.beginStructure();
  in >> shortcut.id >> shortcut.options;
  in.endStructure();
  return in;
}

}  // namespace

// Takes the session's presses on the bus's own thread, queued for the
// listener's thread.
class ShortcutHub : public QObject {
  Q_OBJECT
public:
  // Only the presses of `ids` in `session` are taken: what else the portal
  // sends is dropped, so that nothing it sends can pile up.
  void listen_to(const QString& session, std::set<QString> ids) {
    // Until this has run, ids_ is empty and the slots drop every activation.
    std::lock_guard lock(mutex_);
    session_ = session;
    ids_ = std::move(ids);
  }
  // The next press's shortcut id; empty once stopped.
  QString next_press() {
    std::unique_lock lock(mutex_);
    // The condition is checked before sleeping, so a stop or a press that came earlier is not
    // missed. Stopping wins over the queue: presses still waiting are discarded.
    changed_.wait(lock, [&] { return stopped_ || !pressed_.empty(); });
    if (stopped_) return {};
    QString id = pressed_.front();
    pressed_.pop_front();
    return id;
  }
  void stop() {
    std::lock_guard lock(mutex_);
    // Nothing sets this back, so a stopped hub stays stopped and later calls of next_press return
    // at once.
    stopped_ = true;
    changed_.notify_all();
  }

public slots:
  void activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                 const QVariantMap&) {
    // The insertion into down_ comes last in the condition, so a foreign session or id never gets
    // into the set. Activated, Activated, Deactivated, Activated for F9 queues two presses: the
    // second finds F9 already down.
    std::lock_guard lock(mutex_);
    // A key held down fires once: only its first activation counts.
    if (session.path() != session_ || !ids_.contains(id) || !down_.insert(id).second) return;
    pressed_.push_back(id);
    changed_.notify_all();
  }
  void deactivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                   const QVariantMap&) {
    std::lock_guard lock(mutex_);
    // Makes the next activation of this key count again. Erasing an id that is not in the set does
    // nothing.
    if (session.path() == session_) down_.erase(id);
  }

private:
  // Guards all the fields below, which the bus's thread, the listener's thread and the caller of
  // stop() share.
  std::mutex mutex_;
  std::condition_variable changed_;
  QString session_;
  std::set<QString> ids_;
  std::set<QString> down_;
  std::deque<QString> pressed_;
  bool stopped_ = false;
};

namespace {

class GlobalShortcuts final : public Listener {
public:
  explicit GlobalShortcuts(std::vector<Hotkey> table) : table_(std::move(table)) {
    // When a constructor throws, the destructor does not run, so whatever open() had acquired must
    // be given back here.
    try {
      open();
    } catch (...) {
      close();
      throw;
    }
    // Started last, when the hub exists and the table is final; the worker reads both without
    // further checks.
    thread_ = std::thread([this] { listen_worker(); });
  }
  ~GlobalShortcuts() override {
    // stop() wakes the worker and join() waits out an action in progress; only then may close()
    // delete the hub the worker was waiting on. A thread cannot join itself, so an action must not
    // destroy its own listener.
    stop();
    join();
    close();
  }
  void stop() override { hub_->stop(); }
  void join() override {
    // Lets the destructor join again after a caller has already done so.
    if (thread_.joinable()) thread_.join();
  }

private:
  void open() {
    // QtDBus looks connections up by name and close() disconnects by it, so two live listeners
    // must not share one.
    connection_name_ = new_token("shortcuts_bus");
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_name_);
    if (!bus_.isConnected())
      throw InputError("Hotkeys cannot work: Tumblewick cannot reach the session bus.");
    answers_ = new ResponseHub;
    hub_ = new ShortcutHub;
    // Queued slots run in the thread their object belongs to, so presses need no event loop in the
    // constructing thread. Only an object without a parent can be moved.
    hub_->moveToThread(bus_.interface()->thread());
    // Subscribing comes before the first request, so that a quick answer cannot slip by.
    if (!answers_->listen(bus_) ||
        !bus_.connect(portal_service, portal_path, shortcuts_interface, QStringLiteral("Activated"),
                      hub_, activated_slot) ||
        !bus_.connect(portal_service, portal_path, shortcuts_interface,
                      QStringLiteral("Deactivated"), hub_, deactivated_slot))
      throw InputError("Hotkeys cannot work: Tumblewick cannot listen to the desktop portal.");
    const QDBusMessage version = get_version(bus_);
    if (version.type() != QDBusMessage::ReplyMessage)
      throw InputError("Hotkeys cannot work: the desktop portal offers no global shortcuts (" +
                       version.errorMessage().toStdString() + ").");

    const auto created = request(QStringLiteral("CreateSession"), {},
                                 {{QStringLiteral("session_handle_token"), new_token("shortcuts")}},
                                 "making a session");
    // Kept in the member at once, so that close() ends the session if a later step throws.
    session_ = created.value(QStringLiteral("session_handle")).toString();
    if (session_.isEmpty())
      throw InputError("Hotkeys cannot work: the desktop portal made a session without a handle.");
    std::set<QString> ids;
    for (const Hotkey& hotkey : table_) ids.insert(shortcut_id(hotkey.key));
    // Before binding, so that a press right after it already passes the hub's filter.
    hub_->listen_to(session_, std::move(ids));

    // Both the element and the list need registering before a QVariant holding them can be
    // marshalled; repeating it for another listener is harmless.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    QList<Shortcut> shortcuts;
    for (const Hotkey& hotkey : table_) {
      // One key without a portal form fails the whole table, rather than leaving a hotkey silently
      // dead.
      const std::string trigger = shortcut_trigger(hotkey.key);
      if (trigger.empty())
        throw InputError("Hotkeys cannot work: the desktop's global shortcuts cannot take " +
                         combination_text(hotkey.key) + ".");
      shortcuts.push_back(
          {shortcut_id(hotkey.key),
           {{QStringLiteral("description"),
             QStringLiteral("Tumblewick hotkey ") + shortcut_id(hotkey.key)},
            {QStringLiteral("preferred_trigger"), QString::fromStdString(trigger)}}});
    }
    request(
        QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()},
        {}, "binding the keys");
  }

  // Calls a method that answers through a Request object and waits for the
  // answer; throws InputError when it failed or was refused.
  QVariantMap request(const QString& method, QList<QVariant> args, QVariantMap options,
                      const char* what) {
    // Three outcomes are told apart in order: the call itself failed, no answer came within the
    // timeout, or an answer came with a code, where 0 is success and 1 means the user cancelled.
    const RequestAnswer called = call_request(bus_, *answers_, shortcuts_interface, method,
                                              std::move(args), std::move(options), answer_timeout);
    if (!called.called)
      throw InputError(std::string("Hotkeys cannot work: the desktop portal refused ") + what +
                       " (" + called.error.toStdString() + ").");
    const auto& answer = called.response;
    if (!answer)
      throw InputError(std::string("Hotkeys cannot work: the desktop portal did not answer (") +
                       what + ").");
    if (answer->code == 1)
      throw InputError(std::string("Hotkeys cannot work: the keys were not allowed (") + what +
                       ").");
    if (answer->code != 0)
      throw InputError(std::string("Hotkeys cannot work: the desktop portal failed (") + what +
                       ").");
    return answer->results;
  }

  void listen_worker() {
    for (;;) {
      const QString id = hub_->next_press();
      if (id.isEmpty()) return;
      // The hub's lock is free by now, so presses keep queuing while an action runs, and a slow
      // action delays the next. Every entry with this id runs, in table order. An exception
      // leaving an action would end the program, since nothing on this thread catches it.
      for (const Hotkey& hotkey : table_)
        if (shortcut_id(hotkey.key) == id && hotkey.action) hotkey.action();
    }
  }

  void close() {
    // Also runs after a failed open(), so each step checks how far that got. Session and
    // subscriptions go first, while the connection can still carry the calls.
    if (bus_.isConnected()) {
      if (!session_.isEmpty())
        bus_.call(QDBusMessage::createMethodCall(portal_service, session_,
                                                 QStringLiteral("org.freedesktop.portal.Session"),
                                                 QStringLiteral("Close")),
                  QDBus::Block, call_timeout_ms);
      if (answers_) answers_->stop_listening(bus_);
      if (hub_) {
        bus_.disconnect(portal_service, portal_path, shortcuts_interface,
                        QStringLiteral("Activated"), hub_, activated_slot);
        bus_.disconnect(portal_service, portal_path, shortcuts_interface,
                        QStringLiteral("Deactivated"), hub_, deactivated_slot);
      }
    }
    session_.clear();
    // QtDBus keeps a connection open while a QDBusConnection still refers to it, so the member
    // lets go before the name is disconnected.
    bus_ = QDBusConnection(QString());
    if (!connection_name_.isEmpty()) QDBusConnection::disconnectFromBus(connection_name_);
    connection_name_.clear();
    // Deleted after the calls above that still use them; the null pointers make a second close()
    // harmless.
    delete hub_;
    hub_ = nullptr;
    delete answers_;
    answers_ = nullptr;
  }

  std::vector<Hotkey> table_;
  QString connection_name_;
  QDBusConnection bus_{QString()};
  ResponseHub* answers_ = nullptr;
  ShortcutHub* hub_ = nullptr;
  QString session_;
  std::thread thread_;
};

}  // namespace

bool offers_global_shortcuts() {
  const QDBusMessage reply = get_version(QDBusConnection::sessionBus());
  // A reply without arguments yields an invalid variant, which converts to 0 and so counts as no
  // support.
  return reply.type() == QDBusMessage::ReplyMessage &&
         reply.arguments().value(0).value<QDBusVariant>().variant().toUInt() >= 1;
}

std::string shortcut_trigger(const KeyCombination& key) {
  // The portal form has no name for AltGr. Leaving it out would bind a different key, so the
  // result is empty and open() refuses the table.
  if (key.modifiers & modifier::alt_gr) return {};
  const std::string sym = xkb_key_name(key.key);
  if (sym.empty()) return {};
  // The prefixes have a fixed order whatever order the user pressed them in: Shift and Ctrl with
  // F9 give "CTRL+SHIFT+F9".
  std::string trigger;
  if (key.modifiers & modifier::ctrl) trigger += "CTRL+";
  if (key.modifiers & modifier::alt) trigger += "ALT+";
  if (key.modifiers & modifier::shift) trigger += "SHIFT+";
  if (key.modifiers & modifier::super) trigger += "LOGO+";
  return trigger + sym;
}

std::unique_ptr<Listener> listen_global_shortcuts(std::vector<Hotkey> table) {
  return std::make_unique<GlobalShortcuts>(std::move(table));
}

}  // namespace platform::portal

#include "global_shortcuts.moc"
