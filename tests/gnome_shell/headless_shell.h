#pragma once
// A private headless GNOME Shell for the tests, with Tumblewick's extension
// installed for its user (and enabled, unless asked not to), in the form
// that this Shell loads.
//
// GNOME Shell runs as an unprivileged user (made when missing) through
// runuser, with a private XDG_RUNTIME_DIR, a home in the same scratch folder
// and session and system buses of its own: it will not start without a
// system bus, and the machine's must not see it. Its settings come from a
// key file in that home, so that no dconf service is needed. The programs
// under test stay root and reach the Wayland socket and the buses by path.

#include <grp.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include "wayland/headless_sway.h"

namespace shell_test {

using namespace wayland_test;

inline constexpr const char* shell_user = "tumblewick-gnome";
inline constexpr const char* extension_uuid = "tumblewick@tumblewick.github.io";

// evdev codes and keysyms of the harness's own mouse and keyboard.
inline constexpr int btn_left = 0x110, btn_right = 0x111, btn_middle = 0x112, btn_side = 0x113,
                     btn_extra = 0x114;
inline constexpr unsigned key_shift = 0xffe1, key_ctrl = 0xffe3, key_f6 = 0xffc3, key_f9 = 0xffc6;

// The extension's form that a GNOME Shell loads, by what `gnome-shell
// --version` says ("GNOME Shell 48.7"): "modules" from 45 on, "legacy"
// before, "" for a text with no version; the build's choice follows the same
// rule (gnome-shell/shell_form.cmake).
inline std::string extension_form(const std::string& version_text) {
  for (std::size_t at = 0; at < version_text.size(); ++at) {
    const bool starts = std::isdigit(static_cast<unsigned char>(version_text[at])) &&
                        (at == 0 || version_text[at - 1] == ' ');
    if (!starts) continue;
    const int major = std::atoi(version_text.c_str() + at);
    return major >= 45 ? "modules" : major >= 3 ? "legacy" : "";
  }
  return {};
}

// What the installed gnome-shell says of its version.
inline std::string installed_shell_version() {
  std::string text;
  if (FILE* out = popen("/usr/bin/gnome-shell --version 2>/dev/null", "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, out)) text += buffer;
    pclose(out);
  }
  return text;
}

class HeadlessShell {
public:
  explicit HeadlessShell(const std::vector<std::string>& monitors = {"1280x1024"},
                         bool enabled = true, bool other_form = false) {
    char pattern[] = "/tmp/tumblewick-shell-XXXXXX";
    if (!mkdtemp(pattern)) {
      error_ = "cannot make a runtime folder in /tmp";
      return;
    }
    dir_ = pattern;
    log_ = dir_.string() + ".log";
    for (const char* tool :
         {"/usr/bin/gnome-shell", "/usr/bin/dbus-run-session", "/usr/bin/dbus-daemon"}) {
      if (access(tool, X_OK) != 0) {
        error_ = std::string(tool) + " is missing: run scripts/deps.sh test";
        return;
      }
    }
    const std::string version = installed_shell_version();
    std::string form = extension_form(version);
    if (form.empty()) {
      error_ = "gnome-shell --version names no version: '" + version + "'";
      return;
    }
    // The form of the other GNOME releases, which this Shell refuses.
    if (other_form) form = form == "modules" ? "legacy" : "modules";
    const fs::path extension = fs::path(TUMBLEWICK_BINARY_DIR) / "gnome-shell" / form /
                               extension_uuid;
    const fs::path installed = home() / ".local/share/gnome-shell/extensions" / extension_uuid;
    std::error_code ec;
    fs::create_directories(installed.parent_path(), ec);
    fs::copy(extension, installed, fs::copy_options::recursive, ec);
    if (ec) {
      error_ = "cannot copy the extension from " + extension.string() + ": " + ec.message();
      return;
    }
    if (!serve_the_tests_programs(installed / "metadata.json")) return;
    fs::create_directories(home() / ".config/glib-2.0/settings");
    std::ofstream(home() / ".config/glib-2.0/settings/keyfile")
        << "[org/gnome/shell]\nenabled-extensions=["
        << (enabled ? std::string("'") + extension_uuid + "'" : "") << "]\n"
        << "welcome-dialog-last-shown-version='999'\n";
    for (const char* type : {"session", "system"}) {
      std::ofstream(dir_ / (std::string(type) + ".conf"))
          << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
             "<busconfig><type>"
          << type << "</type>\n<listen>unix:path=" << (dir_ / (std::string(type) + "-bus")).string()
          << "</listen>\n<auth>EXTERNAL</auth>\n"
             "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>\n"
             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>\n"
             "</policy></busconfig>\n";
    }
    std::vector<std::string> argv = test::compositor_command(shell_user, " for GNOME Shell",
                                                             dir_.string(), error_);
    if (argv.empty()) return;
    if (geteuid() == 0) hand_over(dir_);
    std::vector<std::string> system = argv;
    for (const std::string& word :
         {std::string("/usr/bin/dbus-daemon"), "--config-file=" + (dir_ / "system.conf").string(),
          std::string("--nofork"), std::string("--nopidfile")})
      system.push_back(word);
    system_bus_ = std::make_unique<Child>(system, std::vector<std::string>{},
                                          fs::path(log_.string() + ".system-bus"));
    if (!eventually([&] { return fs::exists(dir_ / "system-bus"); }, 20s)) {
      error_ = "the system bus did not start; its log:\n" + slurp(log_.string() + ".system-bus");
      return;
    }
    for (const std::string& word :
         {"HOME=" + home().string(), std::string("GSETTINGS_BACKEND=keyfile"),
          "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (dir_ / "system-bus").string(),
          std::string("/usr/bin/dbus-run-session"),
          "--config-file=" + (dir_ / "session.conf").string(), std::string("--"),
          std::string("/usr/bin/gnome-shell"), std::string("--headless"), std::string("--wayland"),
          std::string("--no-x11"), std::string("--wayland-display=tumblewick-shell")})
      argv.push_back(word);
    for (const auto& size : monitors) {
      argv.push_back("--virtual-monitor");
      argv.push_back(size);
    }
    shell_ = std::make_unique<Child>(argv, std::vector<std::string>{}, log_);
    // Up once the Shell answers on the bus with its extensions loaded, with
    // ours serving when it is enabled, and has finished starting: until then
    // it drops key presses (a user sees the desktop before pressing keys).
    // It logs its start at the end, with a fixed text.
    const bool up = eventually(
        [&] {
          if (!shell_->running()) return true;
          if (!fs::exists(dir_ / "tumblewick-shell") || !fs::exists(dir_ / "session-bus"))
            return false;
          return registered(enabled && !other_form ? "io.github.tumblewick.Shell"
                                                   : "org.gnome.Shell") &&
                 registered("org.gnome.Mutter.RemoteDesktop") &&
                 slurp(log_).find("GNOME Shell started at") != std::string::npos;
        },
        90s);
    if (!shell_->running() || !up) {
      error_ = std::string("headless GNOME Shell did not start") +
               (up ? " (it ended)" : " within 90 s") + "; its log:\n" + slurp(log_);
      shell_.reset();
      return;
    }
    plug_in_mouse_and_keyboard();
  }
  ~HeadlessShell() {
    shell_.reset();
    system_bus_.reset();
    QDBusConnection::disconnectFromBus(bus_name());
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove(log_, ec);
    fs::remove(log_.string() + ".system-bus", ec);
  }

  const std::string& error() const { return error_; }
  fs::path home() const { return dir_ / "home"; }
  // A path that the extension serves as Tumblewick, for a program the test
  // puts there.
  fs::path stand_in() const { return dir_ / "served/tumblewick"; }
  std::string wayland_display() const { return (dir_ / "tumblewick-shell").string(); }
  std::string bus_address() const { return "unix:path=" + (dir_ / "session-bus").string(); }
  std::string log() const { return slurp(log_); }
  pid_t shell_pid() const { return shell_ ? shell_->pid() : 0; }

  // The harness's own mouse and keyboard, as a user's hand on them.
  bool button(int code, bool down) { return notify("NotifyPointerButton", {code, down}); }
  bool key(unsigned keysym, bool down) { return notify("NotifyKeyboardKeysym", {keysym, down}); }
  bool move_by(double dx, double dy) { return notify("NotifyPointerMotionRelative", {dx, dy}); }
  // Where the Shell has the pointer, through the extension.
  std::optional<std::pair<int, int>> pointer() {
    const QDBusMessage reply = call("io.github.tumblewick.Shell", "/io/github/tumblewick/Shell",
                                    "io.github.tumblewick.Shell", "PointerPosition");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
      return std::nullopt;
    return std::pair{reply.arguments()[0].toInt(), reply.arguments()[1].toInt()};
  }
  bool place(int x, int y) { return place_pointer(x, y).type() == QDBusMessage::ReplyMessage; }
  QDBusMessage place_pointer(int x, int y) {
    return call("io.github.tumblewick.Shell", "/io/github/tumblewick/Shell",
                "io.github.tumblewick.Shell", "MovePointer", {x, y});
  }
  // Whether the extension's sign of recording is on the top bar, as the
  // Shell shows it.
  std::optional<bool> indicator_shown() const {
    QDBusMessage get = QDBusMessage::createMethodCall("io.github.tumblewick.Shell",
                                                      "/io/github/tumblewick/Shell",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get.setArguments(
        {QStringLiteral("io.github.tumblewick.Shell"), QStringLiteral("IndicatorShown")});
    const QDBusMessage reply = bus().call(get, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
  }

  // The harness's mouse and keyboard come through a remote desktop session
  // of its own; it can end it, and plug them in again.
  bool unplug_mouse_and_keyboard() {
    const bool stopped = call("org.gnome.Mutter.RemoteDesktop", session_,
                              "org.gnome.Mutter.RemoteDesktop.Session", "Stop")
                             .type() == QDBusMessage::ReplyMessage;
    session_.clear();
    return stopped;
  }
  bool plug_in_again() {
    error_.clear();
    plug_in_mouse_and_keyboard();
    return error_.empty();
  }

  // The start of a command line that runs a program as the Shell's user.
  std::vector<std::string> as_shell_user() const {
    std::string error;
    return test::compositor_command(shell_user, " for GNOME Shell", dir_.string(), error);
  }

  // How long the user's input has rested, by mutter's own idle monitor.
  std::optional<std::chrono::milliseconds> idle_time() const {
    const QDBusMessage reply = call("org.gnome.Mutter.IdleMonitor",
                                    "/org/gnome/Mutter/IdleMonitor/Core",
                                    "org.gnome.Mutter.IdleMonitor", "GetIdletime");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().empty())
      return std::nullopt;
    return std::chrono::milliseconds(reply.arguments()[0].toULongLong());
  }

  // How many connections to the session bus the process `pid` has open. The
  // program's listeners of the extension each open one of their own.
  int bus_connections_of(pid_t pid) const {
    QDBusConnection connection = bus();
    int count = 0;
    for (const QString& name : connection.interface()->registeredServiceNames().value())
      if (name.startsWith(':') &&
          connection.interface()->servicePid(name).value() == static_cast<uint>(pid))
        ++count;
    return count;
  }

  // The environment of a client of this Shell with no X display.
  std::vector<std::string> client_env(std::vector<std::string> added = {}) const {
    added.push_back("WAYLAND_DISPLAY=" + wayland_display());
    added.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_address());
    return test::environment_with(
        added, {"DISPLAY", "XDG_SESSION_TYPE", "TUMBLEWICK_INPUT_BACKEND", "QT_QPA_PLATFORM"});
  }

private:
  // The extension serves the program it was installed with alone; here that
  // is the build's program, this test program (which holds the program's
  // own client of the extension) and the stand-in's path.
  bool serve_the_tests_programs(const fs::path& metadata) {
    std::string text = slurp(metadata);
    const std::string key = "\"tumblewick-programs\": [";
    const auto from = text.find(key);
    const auto to = from == std::string::npos ? from : text.find(']', from);
    if (to == std::string::npos) {
      error_ = "the extension's metadata names no program: " + text;
      return false;
    }
    const std::string programs = "\"" + std::string(TUMBLEWICK_BINARY_DIR "/tumblewick") +
                                 "\", \"" + fs::read_symlink("/proc/self/exe").string() + "\", \"" +
                                 stand_in().string() + "\"";
    text.replace(from + key.size(), to - from - key.size(), programs);
    std::ofstream(metadata) << text;
    return true;
  }

  // Everything in the scratch folder belongs to the Shell's user.
  void hand_over(const fs::path& top) {
    const passwd* user = getpwnam(shell_user);
    if (!user) return;
    for (const auto& entry : fs::recursive_directory_iterator(top))
      [[maybe_unused]] int rc = lchown(entry.path().c_str(), user->pw_uid, user->pw_gid);
  }
  QString bus_name() const { return QString::fromStdString("shell harness " + dir_.string()); }
  QDBusConnection bus() const {
    return QDBusConnection::connectToBus(QString::fromStdString(bus_address()), bus_name());
  }
  bool registered(const char* service) const {
    QDBusConnection connection = bus();
    if (!connection.isConnected()) {
      QDBusConnection::disconnectFromBus(bus_name());
      return false;
    }
    return connection.interface()->isServiceRegistered(service).value();
  }
  QDBusMessage call(const char* service, const QString& path, const char* interface,
                    const char* method, const QVariantList& arguments = {}) const {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus().call(message, QDBus::Block, 10000);
  }
  bool notify(const char* method, const QVariantList& arguments) {
    return call("org.gnome.Mutter.RemoteDesktop", session_,
                "org.gnome.Mutter.RemoteDesktop.Session", method, arguments)
               .type() == QDBusMessage::ReplyMessage;
  }
  void plug_in_mouse_and_keyboard() {
    // A Shell on a loaded machine can take longer than one call's wait.
    QDBusMessage created;
    eventually(
        [&] {
          created = call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                         "org.gnome.Mutter.RemoteDesktop", "CreateSession");
          return created.type() == QDBusMessage::ReplyMessage;
        },
        40s);
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().empty()) {
      error_ = "GNOME Shell refused the harness a remote control session: " +
               created.errorMessage().toStdString();
      return;
    }
    session_ = created.arguments()[0].value<QDBusObjectPath>().path();
    if (call("org.gnome.Mutter.RemoteDesktop", session_, "org.gnome.Mutter.RemoteDesktop.Session",
             "Start")
                .type() != QDBusMessage::ReplyMessage ||
        !move_by(1, 1) || !key(key_shift, true) || !key(key_shift, false))
      error_ = "GNOME Shell refused the harness's pointer or keyboard";
  }

  fs::path dir_;
  fs::path log_;
  std::string error_;
  QString session_;
  std::unique_ptr<Child> system_bus_;
  std::unique_ptr<Child> shell_;
};

}  // namespace shell_test
