/*
 * Turns a table of hotkeys into KDE global shortcuts and runs their actions when KDE reports a
 * press. The listener opens a bus connection of its own, subscribes to the press signal, registers
 * each key and only then starts its thread. A press arrives as a signal in PressQueue, which hands
 * the action's name to that thread; the thread finds the table entries of that name and calls
 * their actions. The name is thus the link between registration and delivery. Shutdown goes in the
 * order stop, join, close, since the thread waits on the queue that close deletes.
 */
#include "platform/kwin/kglobalaccel_hotkeys.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform::kwin {
namespace {

const QString service = QStringLiteral("org.kde.kglobalaccel");
const QString accel_path = QStringLiteral("/kglobalaccel");
const QString accel_interface = QStringLiteral("org.kde.KGlobalAccel");
const QString component_interface = QStringLiteral("org.kde.kglobalaccel.Component");
const QString pressed_signal = QStringLiteral("globalShortcutPressed");
// Qt looks this signature up at run time, so it must keep matching the parameters of
// PressQueue::pressed, or connecting fails.
const char* const pressed_slot = SLOT(pressed(QString, QString, qlonglong));
// The desktop entry's name, so that the desktop's settings show the program.
const QString component = QStringLiteral("io.github.tumblewick.Tumblewick");
// The component's name with its dots as underscores, because a D-Bus path element takes only
// letters, digits and underscores. Change both together.
const QString component_path = QStringLiteral("/component/io_github_tumblewick_Tumblewick");
constexpr int call_timeout_ms = 10000;
// setShortcut's flags: the key is present now, and it is ours, not one
// remembered from an earlier run.
constexpr uint set_present = 2;
constexpr uint no_autoloading = 4;

// Numbers the bus connections: connecting under a name already in use would return the existing
// connection, and two listeners would then share one.
std::atomic<unsigned> serial{0};

// The action's name: the hotkey's text form ("F6", "Ctrl+Alt+R").
QString key_name(const KeyCombination& key) {
  return QString::fromStdString(combination_text(key));
}

}  // namespace

int qt_key_code(const KeyCombination& key) {
  static const std::pair<const char*, int> named[] = {{"Pause", Qt::Key_Pause},
                                                      {"Scroll Lock", Qt::Key_ScrollLock},
                                                      {"Insert", Qt::Key_Insert},
                                                      {"Home", Qt::Key_Home},
                                                      {"End", Qt::Key_End},
                                                      {"Page Up", Qt::Key_PageUp},
                                                      {"Page Down", Qt::Key_PageDown},
                                                      {"Space", Qt::Key_Space},
                                                      {"Enter", Qt::Key_Return},
                                                      {"Tab", Qt::Key_Tab},
                                                      {"Backspace", Qt::Key_Backspace},
                                                      {"Delete", Qt::Key_Delete},
                                                      {"Up", Qt::Key_Up},
                                                      {"Down", Qt::Key_Down},
                                                      {"Left", Qt::Key_Left},
                                                      {"Right", Qt::Key_Right},
                                                      {"-", Qt::Key_Minus},
                                                      {"=", Qt::Key_Equal},
                                                      {"[", Qt::Key_BracketLeft},
                                                      {"]", Qt::Key_BracketRight},
                                                      {";", Qt::Key_Semicolon},
                                                      {"'", Qt::Key_Apostrophe},
                                                      {"`", Qt::Key_QuoteLeft},
                                                      {"\\", Qt::Key_Backslash},
                                                      {",", Qt::Key_Comma},
                                                      {".", Qt::Key_Period},
                                                      {"/", Qt::Key_Slash}};
  // The keypad's Enter is Key_Enter, while the main one in the table above is Key_Return.
  static const std::pair<const char*, int> keypad[] = {
      {".", Qt::Key_Period}, {"/", Qt::Key_Slash}, {"*", Qt::Key_Asterisk},
      {"-", Qt::Key_Minus},  {"+", Qt::Key_Plus},  {"Enter", Qt::Key_Enter}};
  const std::string& name = key.key;
  if (name.empty() || (key.modifiers & modifier::alt_gr)) return 0;
  int code = 0;
  if (name.size() >= 2 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
    // Counts on Qt numbering its function keys in a row: "F12" gives Key_F1 + 12 - 1, which is
    // Key_F12. A plain "F" is too short for this branch and is taken as a letter.
    code = Qt::Key_F1 + std::stoi(name.substr(1)) - 1;
  } else if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    code = Qt::Key_A + (name[0] - 'A');
  } else if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    code = Qt::Key_0 + (name[0] - '0');
  } else if (name.rfind("Keypad ", 0) == 0) {
    const std::string rest = name.substr(7);
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') code = Qt::Key_0 + (rest[0] - '0');
    for (const auto& [text, qt] : keypad)
      if (rest == text) code = qt;
    // Added only to a key that was found; otherwise an unknown keypad name would give a code other
    // than 0 and get past the check below.
    if (code) code |= Qt::KeypadModifier;
  } else {
    for (const auto& [text, qt] : named)
      if (name == text) code = qt;
  }
  if (!code) return 0;
  // The modifiers are bits above the key codes, so they combine by OR: Ctrl+Alt+R is 0x52 |
  // 0x04000000 | 0x08000000 = 0x0C000052.
  if (key.modifiers & modifier::ctrl) code |= Qt::ControlModifier;
  if (key.modifiers & modifier::alt) code |= Qt::AltModifier;
  if (key.modifiers & modifier::shift) code |= Qt::ShiftModifier;
  if (key.modifiers & modifier::super) code |= Qt::MetaModifier;
  return code;
}

// Takes the component's globalShortcutPressed signals on the bus's own
// thread and queues them for the listener's thread.
class PressQueue : public QObject {
  Q_OBJECT
public:
  // The next pressed action's name; empty once stopped.
  QString next() {
    std::unique_lock lock(mutex_);
    // The condition is checked before sleeping too, so a press or a stop that came before this
    // call is not missed.
    changed_.wait(lock, [&] { return stopped_ || !pressed_.empty(); });
    // Stopping wins over presses still in the queue: they are dropped and their actions do not
    // run.
    if (stopped_) return {};
    QString action = pressed_.front();
    pressed_.pop_front();
    return action;
  }
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

public slots:
  void pressed(const QString& component_name, const QString& action, qlonglong) {
    if (component_name != component) return;
    std::lock_guard lock(mutex_);
    pressed_.push_back(action);
    changed_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<QString> pressed_;
  bool stopped_ = false;
};

namespace {

class KGlobalAccelHotkeys final : public Listener {
public:
  explicit KGlobalAccelHotkeys(std::vector<Hotkey> table) : table_(std::move(table)) {
    connection_name_ = QStringLiteral("tumblewick_kglobalaccel_%1").arg(serial.fetch_add(1));
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_name_);
    if (!bus_.isConnected()) {
      // The destructor does not run for an object whose constructor throws, so each failing path
      // here has to clean up itself.
      close();
      throw InputError("Hotkeys cannot work: Tumblewick cannot reach the session bus.");
    }
    queue_ = new PressQueue;
    // A slot called across threads runs on the thread its object lives on. Moving the queue there
    // makes delivery independent of whether the constructing thread runs an event loop. An object
    // with a parent could not be moved, so the queue has none and close() deletes it.
    queue_->moveToThread(bus_.interface()->thread());
    // Subscribed before any key is registered, so that a press right after registration is queued
    // until the thread starts.
    if (!bus_.connect(service, component_path, component_interface, pressed_signal, queue_,
                      pressed_slot)) {
      close();
      throw InputError(
          "Hotkeys cannot work: Tumblewick cannot listen to KDE's global "
          "shortcuts.");
    }
    for (const Hotkey& hotkey : table_) {
      std::string why_not;
      if (!register_key(hotkey.key, why_not)) {
        close();
        throw InputError("Hotkeys cannot work: " + why_not);
      }
    }
    // Started last: nothing after it can throw, and a running std::thread destroyed without a join
    // would end the program.
    thread_ = std::thread([this] { listen_worker(); });
  }
  ~KGlobalAccelHotkeys() override {
    stop();
    join();
    close();
  }
  void stop() override { queue_->stop(); }
  void join() override {
    // The check lets the destructor join again after an explicit join. An action must not call
    // this, since it runs on the thread being waited for.
    if (thread_.joinable()) thread_.join();
  }

private:
  QStringList action_id(const KeyCombination& key) const {
    const QString name = key_name(key);
    // KGlobalAccel's four-part id: the component's and the action's unique names, then the two
    // names shown to the user. register_key() takes the action's name from index 1.
    return {component, name, QStringLiteral("Tumblewick"), name};
  }

  QDBusMessage call(const QString& method, const QList<QVariant>& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, accel_path, accel_interface,
                                                          method);
    message.setArguments(args);
    // Blocks the caller until the answer or the timeout. A failure comes back as a message of
    // another type than ReplyMessage, not as an exception.
    return bus_.call(message, QDBus::Block, call_timeout_ms);
  }

  bool register_key(const KeyCombination& key, std::string& why_not) {
    const int code = qt_key_code(key);
    if (code == 0) {
      why_not = "KDE's global shortcuts cannot take this key.";
      return false;
    }
    const QStringList id = action_id(key);
    QDBusMessage reply = call(QStringLiteral("doRegister"), {id});
    if (reply.type() != QDBusMessage::ReplyMessage) {
      why_not = "KDE's global shortcuts (org.kde.kglobalaccel) do not answer: " +
                reply.errorMessage().toStdString();
      return false;
    }
    // Noted before the key itself is asked for, so that close() also unregisters an action whose
    // key is then refused.
    registered_.push_back(id.at(1));
    reply = call(QStringLiteral("setShortcut"),
                 {id, QVariant::fromValue(QList<int>{code}),
                  QVariant::fromValue(set_present | no_autoloading)});
    // The answer lists the keys the action really got, so a successful call alone proves nothing:
    // the key is ours only if its code is in the list. A reply without arguments casts to an empty
    // list.
    const QList<int> given = qdbus_cast<QList<int>>(reply.arguments().value(0));
    if (reply.type() != QDBusMessage::ReplyMessage || !given.contains(code)) {
      why_not = key_name(key).toStdString() +
                " is a global shortcut of another program already; free it in the "
                "desktop's shortcut settings.";
      return false;
    }
    return true;
  }

  void listen_worker() {
    for (;;) {
      // Actions run here one after another; while one runs, later presses wait in the queue.
      const QString action = queue_->next();
      if (action.isEmpty()) return;
      for (const Hotkey& hotkey : table_)
        if (key_name(hotkey.key) == action && hotkey.action) hotkey.action();
    }
  }

  // Copes with a setup that stopped halfway. The shortcuts are unregistered while the bus is still
  // connected, and the signal is disconnected before its receiver is deleted.
  void close() {
    if (bus_.isConnected()) {
      for (const QString& action : registered_)
        call(QStringLiteral("unregister"), {component, action});
      if (queue_)
        bus_.disconnect(service, component_path, component_interface, pressed_signal, queue_,
                        pressed_slot);
    }
    registered_.clear();
    // Qt closes a connection only when the last object referring to it is gone, so this one lets
    // go before the name is removed.
    bus_ = QDBusConnection(QString());
    if (!connection_name_.isEmpty()) QDBusConnection::disconnectFromBus(connection_name_);
    connection_name_.clear();
    delete queue_;
    queue_ = nullptr;
  }

  // Not changed after construction, so the listening thread reads it without a lock.
  std::vector<Hotkey> table_;
  QString connection_name_;
  QDBusConnection bus_{QString()};
  PressQueue* queue_ = nullptr;
  QStringList registered_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Listener> listen_kglobalaccel_hotkeys(std::vector<Hotkey> table) {
  return std::make_unique<KGlobalAccelHotkeys>(std::move(table));
}

}  // namespace platform::kwin

#include "kglobalaccel_hotkeys.moc"
