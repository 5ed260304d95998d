#include "platform/gnome/shell_extension.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QStandardPaths>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/services.h"

#ifndef TUMBLEWICK_SHELL_UUID
#error "CMake defines TUMBLEWICK_SHELL_UUID, the extension's uuid"
#endif

namespace platform::gnome {

const char* const shell_extension_uuid = TUMBLEWICK_SHELL_UUID;

namespace {

// The limit is for one call. A failed probe makes two in a row, so it can hold its caller for
// about 6000 ms.
constexpr int call_timeout_ms = 3000;
// X's modifier bits, as the extension sends them with each press.
constexpr unsigned shift_bit = 1, ctrl_bit = 4, alt_bit = 8;

// Blocks until the reply or the timeout. Failure comes back as an error message and is not thrown,
// so callers check the reply's type before they use its arguments.
QDBusMessage shell_call(QDBusConnection bus, const char* method, const QVariantList& arguments = {},
                        int timeout_ms = call_timeout_ms) {
  QDBusMessage message = QDBusMessage::createMethodCall(shell_service, shell_path, shell_interface,
                                                        method);
  message.setArguments(arguments);
  return bus.call(message, QDBus::Block, timeout_ms);
}

// A D-Bus error may carry only a name and no text; the name then stands in, so that the message
// shown to the user does not end in nothing.
std::string error_text(const QDBusMessage& reply) {
  std::string text = reply.errorMessage().toStdString();
  if (text.empty()) text = reply.errorName().toStdString();
  return text;
}

std::string enable_hint() {
  return std::string("Enable it with \"gnome-extensions enable ") + shell_extension_uuid +
         "\" or in the Extensions app; on Wayland an extension installed during this session "
         "needs a new login first.";
}

// Whether the extension's files are in one of the folders GNOME Shell loads
// extensions from.
bool installed_on_disk() {
  QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
  for (const QString& folder : folders) {
    const std::filesystem::path metadata = std::filesystem::path(folder.toStdString()) /
                                           "gnome-shell/extensions" / shell_extension_uuid /
                                           "metadata.json";
    // With the error_code overload a folder that cannot be read counts as not holding the
    // extension, where the other overload would throw.
    std::error_code ec;
    if (std::filesystem::exists(metadata, ec)) return true;
  }
  return false;
}

// The major version of the running GNOME Shell ("50" of "50.5"); empty when
// it does not say.
std::string shell_major_version(QDBusConnection bus) {
  QDBusMessage call = QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell",
                                                     "org.freedesktop.DBus.Properties", "Get");
  call.setArguments({QStringLiteral("org.gnome.Shell"), QStringLiteral("ShellVersion")});
  const QDBusMessage reply = bus.call(call, QDBus::Block, call_timeout_ms);
  if (reply.type() != QDBusMessage::ReplyMessage) return {};
  const std::string version =
      reply.arguments().value(0).value<QDBusVariant>().variant().toString().toStdString();
  const std::string major = version.substr(0, version.find('.'));
  if (major.empty() || major.size() > 4 ||
      major.find_first_not_of("0123456789") != std::string::npos)
    return {};
  return major;
}

// Which build of Tumblewick carries the extension form that GNOME Shell
// `major` loads: before 45 extensions are loaded through the old imports,
// from 45 on as ES modules.
std::string build_for(const std::string& major) {
  if (major.empty()) return "the Tumblewick built for this GNOME release";
  return std::stoi(major) >= 45 ? "the Tumblewick built for GNOME 45 and later"
                                : "the Tumblewick built for GNOME 43 and 44";
}

// GNOME Shell's ExtensionState, the same numbers from GNOME 43 to 51 (46
// renamed ENABLED and DISABLED to ACTIVE and INACTIVE).
enum ExtensionState {
  enabled = 1,
  disabled = 2,
  error = 3,
  out_of_date = 4,
  downloading = 5,
  initialized = 6,
  disabling = 7,
  enabling = 8,
  uninstalled = 99,
};

std::string shell_says_why_not(QDBusConnection bus) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions", "GetExtensionInfo");
  call.setArguments({QString::fromUtf8(shell_extension_uuid)});
  const QDBusMessage reply = bus.call(call, QDBus::Block, call_timeout_ms);
  QVariantMap info;
  if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == "a{sv}")
    info = qdbus_cast<QVariantMap>(reply.arguments().value(0));
  const std::string name = "Tumblewick's GNOME Shell extension";
  bool is_number = false;
  const int state = info.value("state").toInt(&is_number);
  if (info.isEmpty() || (is_number && state == uninstalled))
    return installed_on_disk() ? name +
                                     " is installed, but GNOME Shell has not loaded it yet: on "
                                     "Wayland that takes a new login. Then enable it with "
                                     "\"gnome-extensions enable " +
                                     shell_extension_uuid + "\" or in the Extensions app."
                               : std::string();
  const std::string major = shell_major_version(bus);
  const std::string shell = major.empty() ? "GNOME Shell" : "GNOME Shell " + major;
  if (!is_number)
    return name + " is installed, but " + shell + " tells its state in a form Tumblewick " +
           "does not know.";
  switch (state) {
    case out_of_date: {
      // The extension names the releases it was made for; a Shell newer than
      // the newest of the right form needs a newer Tumblewick, not the other
      // build.
      const QStringList made_for = info.value("shell-version").toStringList();
      bool newer = !major.empty() && !made_for.isEmpty();
      for (const QString& version : made_for) {
        const int made = version.section('.', 0, 0).toInt();
        if (major.empty() || made >= std::stoi(major) || (made < 45) != (std::stoi(major) < 45))
          newer = false;
      }
      if (newer)
        return shell + " refuses the extension as out of date: it was made for GNOME " +
               made_for.first().toStdString() + " to " + made_for.last().toStdString() +
               "; install a newer Tumblewick.";
      return shell + " refuses the extension as out of date: install " + build_for(major) + ".";
    }
    case error: {
      const std::string why = info.value("error").toString().toStdString();
      return shell + " could not start Tumblewick's extension" +
             (why.empty() ? " and gave no reason; the Shell's log says more "
                            "(journalctl --user -b)."
                          : ": " + why + ".");
    }
    case enabled: return name + " is enabled but does not answer on the session bus.";
    case enabling:
    case downloading:
      return shell + " is still starting Tumblewick's extension: try again in a moment.";
    case disabled:
    case disabling:
    case initialized: return name + " is installed but not enabled. " + enable_hint();
    default:
      return name + " is installed, but " + shell + " reports it in state " +
             std::to_string(state) + ", which Tumblewick does not know.";
  }
}

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the extension sends: a press or release, or a hotkey's activation.
struct ShellEvent {
  // Tells which half of the event counts: when false, only the name is meaningful and the press
  // fields hold zeros.
  bool is_press = true;
  int x = 0;
  int y = 0;
  unsigned button = 0;
  unsigned modifiers = 0;
  double time = 0;  // on platform::clock()
  bool pressed = false;
  QString name;
};

}  // namespace

// Takes the extension's signals on the bus's own thread, queued for the
// listener's thread.
class ShellHub : public QObject {
  Q_OBJECT
public:
  // Blocks the worker until there is an event or a stop. A stop wins over events still queued, so
  // those are dropped and no handler starts for them.
  std::optional<ShellEvent> next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || !events_.empty(); });
    if (stopped_) return std::nullopt;
    ShellEvent event = events_.front();
    events_.pop_front();
    return event;
  }
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

public slots:
  void press(int x, int y, uint button, uint modifiers, qulonglong time_us, bool pressed) {
    // The extension sends the event's time on CLOCK_MONOTONIC, the real
    // clock's own, which takes it as it is; a clock that a test installed
    // takes its age (two readings, which a busy machine can set apart).
    const double sent = static_cast<double>(time_us) / 1e6;
    const Clock* installed = platform::services().clock;
    double time = sent;
    // For example, a press sent at 100.0 s and handled at 100.2 s is 0.2 s old; if the installed
    // clock reads 50.0, the press gets 49.8. The floor of zero keeps a press from being dated in
    // the future.
    if (installed && installed != &platform::real_clock())
      time = platform::now() - std::max(steady_seconds() - sent, 0.0);
    push({true, x, y, button, modifiers, time, pressed, {}});
  }
  void activated(const QString& name) { push({false, 0, 0, 0, 0, 0, false, name}); }

private:
  void push(ShellEvent event) {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    events_.push_back(std::move(event));
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ShellEvent> events_;
  bool stopped_ = false;
};

namespace {

// Qt hands back the existing connection when a name is used twice, so each listener needs a fresh
// one: tumblewick_shell_1, then tumblewick_shell_2. Atomic, since listeners may be made on
// different threads.
std::atomic<int> connections_made{0};

// A connection of its own to the session bus, so that the extension sends to
// this listener's unique name alone and ends the request when it closes.
class ShellListener final : public Listener {
public:
  // The signal, slot and stop texts are kept for close(), two of them as bare pointers, so pass
  // string literals or other text that outlives the listener.
  ShellListener(const char* signal, const char* slot, const char* start, QVariantList arguments,
                const char* stop_method, std::function<Listen(const ShellEvent&)> on_event)
      : signal_(signal), slot_(slot), stop_method_(stop_method), on_event_(std::move(on_event)) {
    try {
      open(start, std::move(arguments));
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so a half-made
      // connection and its hub are cleared up here.
      close();
      throw;
    }
    thread_ = std::thread([this] { listen_worker(); });
  }
  // The order matters: stop() wakes a worker waiting in next(), join() waits for a handler still
  // running, and only then may close() delete the hub that the worker uses. It must run on another
  // thread than the worker, which cannot join itself.
  ~ShellListener() override {
    stop();
    join();
    close();
  }
  void stop() override { hub_->stop(); }
  void join() override {
    if (thread_.joinable()) thread_.join();
  }

private:
  void open(const char* start, QVariantList arguments) {
    connection_name_ = QStringLiteral("tumblewick_shell_%1").arg(++connections_made);
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_name_);
    if (!bus_.isConnected())
      throw InputError("Tumblewick cannot reach the session bus for GNOME Shell.");
    hub_ = new ShellHub;
    // Qt runs a slot on the thread its receiver belongs to. Left on the creating thread, the hub
    // would hear nothing unless that thread ran an event loop. It has no parent, as moveToThread
    // requires, so close() deletes it.
    hub_->moveToThread(bus_.interface()->thread());
    if (!bus_.connect(shell_service, shell_path, shell_interface, signal_, hub_, slot_))
      throw InputError("Tumblewick cannot listen to its GNOME Shell extension.");
    // The signal is connected before the extension is asked to start, so that nothing sent right
    // after the start is missed.
    const QDBusMessage reply = shell_call(bus_, start, arguments);
    if (reply.type() != QDBusMessage::ReplyMessage)
      throw InputError("Tumblewick's GNOME Shell extension refused: " + error_text(reply));
    // Set only after the extension accepted, so that close() does not call the stop method for a
    // request that was refused.
    started_ = true;
  }
  // Ends in two ways: next() returns empty after stop(), or the handler itself asks to stop.
  void listen_worker() {
    while (const auto event = hub_->next())
      if (on_event_(*event) == Listen::stop) return;
  }
  void close() {
    if (bus_.isConnected()) {
      // The extension also ends the request when the connection closes; the
      // call only makes it sooner.
      if (started_) shell_call(bus_, stop_method_);
      if (hub_) bus_.disconnect(shell_service, shell_path, shell_interface, signal_, hub_, slot_);
    }
    // Qt closes a named connection only when the last handle to it is gone, so the member lets go
    // of its handle before the name is removed.
    bus_ = QDBusConnection(QString());
    if (!connection_name_.isEmpty()) QDBusConnection::disconnectFromBus(connection_name_);
    delete hub_;
    hub_ = nullptr;
  }

  QString signal_;
  const char* slot_;
  const char* stop_method_;
  std::function<Listen(const ShellEvent&)> on_event_;
  QString connection_name_;
  QDBusConnection bus_{QString()};
  ShellHub* hub_ = nullptr;
  bool started_ = false;
  std::thread thread_;
};

// The modifiers of each press as key presses and releases, told only when
// they change, as a keyboard listener would have told them.
struct ModifierTracker {
  std::shared_ptr<wayland::ModifierHub> keys;
  unsigned told = 0;
  // With 1 told and 5 arriving, shift is unchanged and only ctrl is reported as down; a following
  // 0 reports both as up. Bits other than these three are stored but not compared. A key let go
  // between two presses is reported only with the later one.
  void tell(unsigned modifiers) {
    for (auto [bit, key] : {std::pair{shift_bit, Key::shift}, std::pair{ctrl_bit, Key::ctrl},
                            std::pair{alt_bit, Key::alt}}) {
      if ((modifiers & bit) == (told & bit)) continue;
      keys->report(key, (modifiers & bit) != 0);
    }
    told = modifiers;
  }
};

}  // namespace

ShellExtensionState probe_shell_extension() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusMessage call = QDBusMessage::createMethodCall(shell_service, shell_path,
                                                     "org.freedesktop.DBus.Properties", "Get");
  call.setArguments({QString::fromUtf8(shell_interface), QStringLiteral("Version")});
  const QDBusMessage reply = bus.call(call, QDBus::Block, call_timeout_ms);
  if (reply.type() != QDBusMessage::ReplyMessage) return {false, shell_says_why_not(bus)};
  bool is_number = false;
  const unsigned version = reply.arguments().value(0).value<QDBusVariant>().variant().toUInt(
      &is_number);
  if (is_number && version == shell_interface_version) {
    // The extension serves only the program it was installed with; another
    // (a build of the sources beside an installed package) does as it would
    // without the extension.
    const QDBusMessage asked = shell_call(bus, "PointerPosition");
    if (asked.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
      return {false, "Tumblewick's GNOME Shell extension does not serve this program: " +
                         error_text(asked) + "."};
    return {true, {}};
  }
  return {false, "Tumblewick's GNOME Shell extension speaks interface version " +
                     (is_number ? std::to_string(version) : std::string("(unreadable)")) +
                     ", which this Tumblewick does not know (it speaks version " +
                     std::to_string(shell_interface_version) +
                     "): install the program and the extension of the same release."};
}

std::unique_ptr<Listener> listen_shell_presses(MouseHandlers handlers,
                                               std::shared_ptr<wayland::ModifierHub> keys) {
  // Shared because std::function copies its callable: each copy must see the same told bits, and
  // the pointer lets a const call change them.
  auto modifiers = std::make_shared<ModifierTracker>(ModifierTracker{std::move(keys)});
  auto on_event = [handlers = std::move(handlers), modifiers](const ShellEvent& e) {
    // The modifiers are reported before the click handler runs, so the hub is up to date by then,
    // and even when there is no click handler.
    if (e.pressed) modifiers->tell(e.modifiers);
    if (!handlers.on_click) return Listen::go_on;
    return handlers.on_click(e.x, e.y, MouseButton{static_cast<int>(e.button)}, e.pressed, e.time);
  };
  // The slot's parameters must match the signal's D-Bus types, here iiuutb. They are text to the
  // compiler, so a mismatch shows only at run time, as a failed connect.
  return std::make_unique<ShellListener>(
      "Press", SLOT(press(int, int, uint, uint, qulonglong, bool)), "StartPresses", QVariantList{},
      "StopPresses", std::move(on_event));
}

// Returns an empty string for a key with AltGr or without an xkb name. Ctrl and shift with a key
// named F8 give <Control><Shift>F8. The order of the modifiers is fixed because the result is also
// compared with the name that comes back.
std::string shell_accelerator(const KeyCombination& key) {
  if (key.modifiers & modifier::alt_gr) return {};
  const std::string sym = xkb_key_name(key.key);
  if (sym.empty()) return {};
  std::string accelerator;
  if (key.modifiers & modifier::ctrl) accelerator += "<Control>";
  if (key.modifiers & modifier::alt) accelerator += "<Alt>";
  if (key.modifiers & modifier::shift) accelerator += "<Shift>";
  if (key.modifiers & modifier::super) accelerator += "<Super>";
  return accelerator + sym;
}

std::unique_ptr<Listener> listen_shell_hotkeys(std::vector<Hotkey> table) {
  QStringList accelerators;
  for (const Hotkey& hotkey : table) {
    const std::string accelerator = shell_accelerator(hotkey.key);
    // One key that cannot be bound refuses the whole table, before a connection is opened.
    if (accelerator.empty())
      throw InputError("Hotkeys cannot work: GNOME Shell cannot bind " +
                       combination_text(hotkey.key) + ".");
    accelerators.push_back(QString::fromStdString(accelerator));
  }
  auto on_event = [table = std::move(table)](const ShellEvent& e) {
    // Runs on the listener's worker thread, so a slow action delays the ones queued behind it.
    // Entries that share a key all run, in table order.
    for (const Hotkey& hotkey : table)
      if (hotkey.action && QString::fromStdString(shell_accelerator(hotkey.key)) == e.name)
        hotkey.action();
    return Listen::go_on;
  };
  try {
    // The accelerators go as one argument, a list of strings, and not as one argument each.
    return std::make_unique<ShellListener>("Activated", SLOT(activated(QString)), "GrabKeys",
                                           QVariantList{accelerators}, "ReleaseKeys",
                                           std::move(on_event));
  } catch (const InputError& e) {
    throw InputError(std::string("Hotkeys cannot work: ") + e.what());
  }
}

std::optional<ScreenPoint> shell_pointer_position() {
  const QDBusMessage reply = shell_call(QDBusConnection::sessionBus(), "PointerPosition");
  // The signature check guarantees two integers before they are indexed; a timeout, an error or
  // any other shape gives no position.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != "ii") return std::nullopt;
  return ScreenPoint{reply.arguments()[0].toInt(), reply.arguments()[1].toInt()};
}

namespace {

QDBusMessage move_call(int x, int y) {
  return shell_call(QDBusConnection::sessionBus(), "MovePointer", {x, y});
}

void expect_placed(const QDBusMessage& reply, int x, int y) {
  if (reply.type() != QDBusMessage::ReplyMessage)
    throw InputError("GNOME Shell did not place the pointer at " + std::to_string(x) + "," +
                     std::to_string(y) + ": " + error_text(reply));
}

}  // namespace

void shell_move_pointer(int x, int y) { expect_placed(move_call(x, y), x, y); }

void ShellPlacingInjector::place(int x, int y) {
  QDBusMessage reply = move_call(x, y);
  // The extension places the pointer only while a remote desktop session
  // runs; the inner injector's starts with its first event, which may as
  // well take the pointer near the point.
  if (reply.errorName() == QLatin1String("io.github.tumblewick.Shell.Error.NoSession")) {
    inner_->move_pointer(x, y);
    reply = move_call(x, y);
  }
  expect_placed(reply, x, y);
}

void ShellPlacingInjector::click(int x, int y, MouseButton button) {
  place(x, y);
  inner_->click_at_pointer(button);
}

}  // namespace platform::gnome

#include "shell_extension.moc"
