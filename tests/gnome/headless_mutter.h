#pragma once
// A private headless mutter for the tests, on a session bus of its own.
//
// mutter runs as an unprivileged user (made here when missing) through
// runuser, with a private XDG_RUNTIME_DIR and its own dbus-daemon; the
// programs under test stay root and reach the Wayland socket and the bus by
// path (the bus lets every user in). A PipeWire daemon of the same user in the
// same runtime folder lets mutter make screen cast streams, as on a desktop;
// without it mutter refuses them.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include "wayland/headless_sway.h"

namespace gnome_test {

using namespace wayland_test;

// One monitor of a logical monitor in DisplayConfig's ApplyMonitorsConfig:
// (s connector, s mode, a{sv} properties).
struct MonitorMode {
  QString connector;
  QString mode;
  QVariantMap properties;
};
// A logical monitor there: (i x, i y, d scale, u transform, b primary, a(ssa{sv})).
struct LogicalMonitor {
  int x = 0;
  int y = 0;
  double scale = 1;
  uint transform = 0;
  bool primary = false;
  QList<MonitorMode> monitors;
};

inline QDBusArgument& operator<<(QDBusArgument& out, const MonitorMode& m) {
  out.beginStructure();
  out << m.connector << m.mode << m.properties;
  out.endStructure();
  return out;
}
inline const QDBusArgument& operator>>(const QDBusArgument& in, MonitorMode& m) {
  in.beginStructure();
  in >> m.connector >> m.mode >> m.properties;
  in.endStructure();
  return in;
}
inline QDBusArgument& operator<<(QDBusArgument& out, const LogicalMonitor& m) {
  out.beginStructure();
  out << m.x << m.y << m.scale << m.transform << m.primary << m.monitors;
  out.endStructure();
  return out;
}
inline const QDBusArgument& operator>>(const QDBusArgument& in, LogicalMonitor& m) {
  in.beginStructure();
  in >> m.x >> m.y >> m.scale >> m.transform >> m.primary >> m.monitors;
  in.endStructure();
  return in;
}

}  // namespace gnome_test

Q_DECLARE_METATYPE(gnome_test::MonitorMode)
Q_DECLARE_METATYPE(gnome_test::LogicalMonitor)

namespace gnome_test {

inline constexpr const char* mutter_user = "tumblewick-gnome";

class HeadlessMutter {
public:
  // One virtual monitor of each size ("1280x1024"); mutter puts them side by
  // side from the left. Without `with_mouse`, no input device at all is
  // plugged in, as on a headless or remote machine.
  explicit HeadlessMutter(const std::vector<std::string>& monitors = {"1280x1024"},
                          bool with_pipewire = true, bool with_mouse = true) {
    char pattern[] = "/tmp/tumblewick-mutter-XXXXXX";
    if (!mkdtemp(pattern)) {
      error_ = "cannot make a runtime folder in /tmp";
      return;
    }
    dir_ = pattern;
    log_ = fs::path(pattern).parent_path() / (dir_.filename().string() + ".log");
    for (const char* tool : {"/usr/bin/mutter", "/usr/bin/dbus-run-session", "/usr/bin/pipewire"}) {
      if (access(tool, X_OK) != 0) {
        error_ = std::string(tool) + " is missing: run scripts/deps.sh";
        return;
      }
    }
    std::ofstream(dir_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type>\n"
        << "<listen>unix:path=" << (dir_ / "bus").string() << "</listen>\n"
        << "<auth>EXTERNAL</auth>\n"
           "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>\n"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>\n"
           "</policy></busconfig>\n";
    fs::permissions(dir_ / "bus.conf", fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::others_read);
    // Like the other compositors, mutter runs as a user of its own.
    std::vector<std::string> argv = test::compositor_command(mutter_user, " for mutter",
                                                             dir_.string(), error_);
    if (argv.empty()) return;
    if (with_pipewire) {
      std::vector<std::string> pipewire = argv;
      pipewire.push_back("/usr/bin/pipewire");
      pipewire_ = std::make_unique<Child>(pipewire, std::vector<std::string>{},
                                          fs::path(log_.string() + ".pipewire"));
      if (!eventually([&] { return !pipewire_->running() || fs::exists(dir_ / "pipewire-0"); },
                      20s) ||
          !pipewire_->running()) {
        error_ = "PipeWire did not start; its log:\n" + slurp(log_.string() + ".pipewire");
        return;
      }
    }
    argv.push_back("/usr/bin/dbus-run-session");
    argv.push_back("--config-file=" + (dir_ / "bus.conf").string());
    for (const char* word : {"--", "/usr/bin/mutter", "--headless", "--wayland", "--no-x11",
                             "--wayland-display=tumblewick-gnome"})
      argv.push_back(word);
    for (const auto& size : monitors) {
      argv.push_back("--virtual-monitor");
      argv.push_back(size);
    }
    mutter_ = std::make_unique<Child>(argv, std::vector<std::string>{}, log_);
    // Up once the Wayland socket is there and the remote desktop and display
    // services answer on the bus; a mutter that ends first says why in its log.
    const bool up = eventually(
        [&] {
          if (!mutter_->running()) return true;
          if (!fs::exists(dir_ / "tumblewick-gnome") || !fs::exists(dir_ / "bus")) return false;
          return services_registered();
        },
        20s);
    if (!mutter_->running() || !up) {
      error_ = std::string("headless mutter did not start") +
               (up ? " (it ended)" : " within 20 s") + "; its log:\n" + slurp(log_);
      mutter_.reset();
      return;
    }
    if (with_mouse) plug_in_mouse_and_keyboard();
  }
  ~HeadlessMutter() {
    // PipeWire keeps nothing worth a clean end, and mutter takes seconds to
    // end while its streams wait for it.
    if (pipewire_ && pipewire_->pid() > 0) ::kill(-pipewire_->pid(), SIGKILL);
    pipewire_.reset();
    mutter_.reset();
    QDBusConnection::disconnectFromBus(bus_name());
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove(log_, ec);
    fs::remove(log_.string() + ".pipewire", ec);
  }

  const std::string& error() const { return error_; }
  std::string wayland_display() const { return (dir_ / "tumblewick-gnome").string(); }
  std::string bus_address() const { return "unix:path=" + (dir_ / "bus").string(); }
  std::string log() const { return slurp(log_); }
  // Places the monitors, in the order they were made, with their top-left
  // corners at `corners`; empty, or what mutter said when it refused.
  std::string arrange(const std::vector<std::pair<int, int>>& corners) {
    qDBusRegisterMetaType<MonitorMode>();
    qDBusRegisterMetaType<QList<MonitorMode>>();
    qDBusRegisterMetaType<LogicalMonitor>();
    qDBusRegisterMetaType<QList<LogicalMonitor>>();
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(bus_address()),
                                                        bus_name());
    auto call = [&](const char* method, const QVariantList& arguments) {
      QDBusMessage message = QDBusMessage::createMethodCall(
          "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
          "org.gnome.Mutter.DisplayConfig", method);
      message.setArguments(arguments);
      return bus.call(message, QDBus::Block, 10000);
    };
    const QDBusMessage state = call("GetCurrentState", {});
    if (state.type() != QDBusMessage::ReplyMessage || state.arguments().size() != 4)
      return "no monitor state: " + state.errorMessage().toStdString();
    // Each monitor's connector and current mode: ((ssss) a(siiddada{sv}) a{sv}).
    QList<LogicalMonitor> layout;
    const QDBusArgument monitors = state.arguments()[1].value<QDBusArgument>();
    monitors.beginArray();
    while (!monitors.atEnd()) {
      QString connector, vendor, product, serial, mode_id;
      monitors.beginStructure();
      monitors.beginStructure();
      monitors >> connector >> vendor >> product >> serial;
      monitors.endStructure();
      monitors.beginArray();
      while (!monitors.atEnd()) {
        QString id;
        int width = 0, height = 0;
        double refresh = 0, preferred_scale = 0;
        QList<double> scales;
        QVariantMap properties;
        monitors.beginStructure();
        monitors >> id >> width >> height >> refresh >> preferred_scale >> scales >> properties;
        monitors.endStructure();
        if (properties.value("is-current").toBool()) mode_id = id;
      }
      monitors.endArray();
      QVariantMap properties;
      monitors >> properties;
      monitors.endStructure();
      const std::size_t index = static_cast<std::size_t>(layout.size());
      if (index >= corners.size()) return "more monitors than corners";
      layout.push_back({corners[index].first,
                        corners[index].second,
                        1.0,
                        0,
                        index == 0,
                        {{connector, mode_id, {}}}});
    }
    monitors.endArray();
    // Method 1 applies the layout for this run of mutter only.
    const QDBusMessage applied = call(
        "ApplyMonitorsConfig",
        {state.arguments()[0], 1u, QVariant::fromValue(layout), QVariantMap{}});
    if (applied.type() != QDBusMessage::ReplyMessage) return applied.errorMessage().toStdString();
    return {};
  }
  // Presses and releases the left button of the harness's own mouse.
  bool press_left() {
    bool pressed = true;
    for (bool down : {true, false})
      pressed = remote_call(session_, "org.gnome.Mutter.RemoteDesktop.Session",
                            "NotifyPointerButton", {0x110, down})
                        .type() == QDBusMessage::ReplyMessage &&
                pressed;
    return pressed;
  }
  // Moves the pointer by relative steps of the harness's own mouse.
  bool move_pointer(double dx, double dy) {
    return remote_call(session_, "org.gnome.Mutter.RemoteDesktop.Session",
                       "NotifyPointerMotionRelative", {dx, dy})
               .type() == QDBusMessage::ReplyMessage;
  }
  // A native window on this mutter that also says where it has the pointer
  // ("hover X Y").
  NativeWindow hover_window(const fs::path& folder) const {
    const auto env = client_env({"QT_QPA_PLATFORM=wayland"});
    return NativeWindow(folder, [&](std::vector<std::string> argv, const fs::path& out) {
      argv.push_back("--hover");
      return std::make_unique<Child>(argv, env, out);
    });
  }
  // mutter opens a window with an effect: for a quarter of a second it grows
  // from half its size about its centre, and a point on the screen meets it
  // elsewhere, for a mouse as for any injector (a scroll at (400, 300) came
  // at (373, 276)). Until the window of `hover_window` has the harness's
  // pointer exactly where it is, near the corner where the effect shifts a
  // point most, the pointer goes to and fro.
  bool window_settled(const NativeWindow& window) {
    auto hovered_at = [&](int x, int y) {
      // Far to the top-left ends in the desktop's top-left corner.
      if (!move_pointer(-1e6, -1e6) || !move_pointer(x, y)) return false;
      const std::string line = "hover " + std::to_string(x) + " " + std::to_string(y) + "\n";
      return eventually(
          [&] {
            const std::string text = window.output();
            const std::size_t last = text.rfind("hover ");
            return last != std::string::npos && text.compare(last, line.size(), line) == 0;
          },
          500ms);
    };
    return eventually([&] { return hovered_at(20, 20) && hovered_at(21, 21); }, 20s);
  }
  // The environment of a client of this compositor with no X display, which
  // chooses its Qt platform itself unless `added` names one.
  std::vector<std::string> client_env(std::vector<std::string> added = {}) const {
    added.push_back("WAYLAND_DISPLAY=" + wayland_display());
    added.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_address());
    return test::environment_with(
        added, {"DISPLAY", "XDG_SESSION_TYPE", "TUMBLEWICK_INPUT_BACKEND", "QT_QPA_PLATFORM"});
  }

private:
  QString bus_name() const { return QString::fromStdString("harness " + dir_.string()); }
  bool services_registered() const {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(bus_address()),
                                                        bus_name());
    if (!bus.isConnected()) {
      QDBusConnection::disconnectFromBus(bus_name());
      return false;
    }
    for (const char* service : {"org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.DisplayConfig"})
      if (!bus.interface()->isServiceRegistered(service).value()) return false;
    return true;
  }

  // A desktop has a mouse and a keyboard; this one has none, and mutter
  // offers clients a pointer and a keyboard only while some input device is
  // there. A client that gets them only when the program's first click comes
  // misses that click, as it would on a real desktop without a mouse. So a
  // remote control session of the harness's own stands in for them, for as
  // long as mutter runs: its pointer and keyboard are used once each.
  QDBusMessage remote_call(const QString& path, const char* interface, const char* method,
                           const QVariantList& arguments = {}) const {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(bus_address()),
                                                        bus_name());
    QDBusMessage message = QDBusMessage::createMethodCall("org.gnome.Mutter.RemoteDesktop", path,
                                                          interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 10000);
  }
  void plug_in_mouse_and_keyboard() {
    auto call = [&](const QString& path, const char* interface, const char* method,
                    const QVariantList& arguments = {}) {
      return remote_call(path, interface, method, arguments);
    };
    const QDBusMessage created = call("/org/gnome/Mutter/RemoteDesktop",
                                      "org.gnome.Mutter.RemoteDesktop", "CreateSession");
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().empty()) {
      error_ = "mutter refused the harness a remote control session: " +
               created.errorMessage().toStdString();
      return;
    }
    const QString session = session_ = created.arguments()[0].value<QDBusObjectPath>().path();
    const char* interface = "org.gnome.Mutter.RemoteDesktop.Session";
    const QDBusMessage replies[] = {
        call(session, interface, "Start"),
        call(session, interface, "NotifyPointerMotionRelative", {1.0, 1.0}),
        call(session, interface, "NotifyKeyboardKeysym", {0xffe1u, true}),  // Shift_L
        call(session, interface, "NotifyKeyboardKeysym", {0xffe1u, false})};
    for (const QDBusMessage& reply : replies)
      if (reply.type() != QDBusMessage::ReplyMessage)
        error_ = "mutter refused the harness's pointer or keyboard: " +
                 reply.errorMessage().toStdString();
  }

  fs::path dir_;
  fs::path log_;
  std::string error_;
  QString session_;  // the harness's remote control session
  std::unique_ptr<Child> pipewire_;
  std::unique_ptr<Child> mutter_;
};

}  // namespace gnome_test
