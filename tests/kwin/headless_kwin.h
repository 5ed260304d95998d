#pragma once
// A private headless KWin for the tests, its session bus, and a native
// Wayland window on it that reports each press it gets.
//
// KWin decides by a client's executable which privileged interfaces it gets,
// reading /proc/PID/exe, so the compositor and every program under test run
// as the same user: as root, an unprivileged user of its own (made here when
// missing) through runuser. Every program that user runs is a copy in the
// compositor's scratch folder, which the user owns: a checkout may sit in a
// folder that no other user can enter. KWin itself runs from a copy too, which
// has none of the file capability (cap_sys_resource) that keeps the system's
// binary from starting in a container.

#include <grp.h>
#include <sys/mount.h>

#include <cerrno>

#include "wayland/headless_sway.h"

namespace kwin_test {

using namespace wayland_test;
namespace fs = std::filesystem;

inline constexpr const char* kwin_user = "tumblewick-kwin";
inline constexpr const char* kwin_binary = "/usr/bin/kwin_wayland";
inline constexpr const char* socket_name = "tumblewick-kwin";

// Whether the program in the build tree gets a desktop entry that asks KWin
// for its fake input.
enum class DesktopEntry { fake_input, absent };

class HeadlessKwin {
public:
  // `granted`: programs of the tests' own that are copied beside the others
  // and get fake input too (by their file names). `layout`: the keyboard
  // layout KWin gives its clients ("de"), as its settings say; the US one
  // when empty.
  explicit HeadlessKwin(DesktopEntry entry, std::vector<fs::path> granted = {},
                        const std::string& layout = {})
      : granted_(std::move(granted)) {
    char pattern[] = "/tmp/tumblewick-kwin-XXXXXX";
    if (!mkdtemp(pattern)) {
      error_ = "cannot make a folder in /tmp";
      return;
    }
    dir_ = pattern;
    for (const char* tool : {kwin_binary, "/usr/bin/dbus-run-session"}) {
      if (access(tool, X_OK) != 0) {
        error_ = std::string(tool) + " is missing: run scripts/deps.sh";
        return;
      }
    }
    if (geteuid() == 0 && !become_unprivileged()) return;
    if (!copy_programs()) return;
    fs::create_directories(home() / ".local/share/applications");
    // KWin 6 grants fake input only to a program KService indexes, and KF6
    // indexes no application without an applications menu: a Plasma session
    // has plasma-workspace's, these systems have none of their own.
    fs::create_directories(home() / ".config/menus");
    std::ofstream(home() / ".config/menus/applications.menu")
        << "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
           "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/>"
           "<Include><All/></Include></Menu>\n";
    if (!layout.empty()) {
      fs::create_directories(home() / ".config");
      std::ofstream(home() / ".config/kxkbrc")
          << "[Layout]\nLayoutList=" << layout << "\nUse=true\n";
    }
    fs::create_directories(runtime());
    // The user's keyboard and pointer of the tests, always offered.
    std::vector<std::string> with_fake_input = {"kwin_input"};
    if (entry == DesktopEntry::fake_input) with_fake_input.push_back("tumblewick");
    for (const fs::path& program : granted_) with_fake_input.push_back(program.filename());
    for (const std::string& name : with_fake_input) {
      const fs::path exec = program(name);
      std::ofstream(home() / ".local/share/applications" /
                    ("tumblewick-test-" + exec.filename().string() + ".desktop"))
          << "[Desktop Entry]\nType=Application\nName=" << exec.filename().string()
          << "\nExec=" << exec.string() << "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
    }
    hand_over(dir_);
    chmod(runtime().c_str(), 0700);
    const fs::path bus_file = dir_ / "bus";
    std::vector<std::string> argv = as_user(
        {"KWIN_COMPOSE=Q", "QT_QUICK_BACKEND=software", "/usr/bin/dbus-run-session", "--",
         "/bin/sh", "-c",
         // The desktop portal, started by the bus, finds the compositor.
         "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0\" && dbus-update-activation-environment "
         "WAYLAND_DISPLAY=\"$2\" XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORM=wayland && exec \"$1\" "
         "--virtual --width 1280 --height 1024 --socket \"$2\"",
         bus_file.string(), (bin() / "kwin_wayland").string(), socket_name},
        {});
    log_ = dir_ / "kwin.log";
    kwin_ = std::make_unique<Child>(argv, std::vector<std::string>{}, log_);
    // Up once the socket and the bus are there and KWin answers on the bus.
    const bool up = eventually(
        [&] {
          if (!kwin_->running()) return true;
          if (!fs::exists(runtime() / socket_name)) return false;
          bus_ = slurp(bus_file);
          while (!bus_.empty() && bus_.back() == '\n') bus_.pop_back();
          return !bus_.empty() && bus_has("org.kde.KWin");
        },
        60s);
    if (!kwin_->running() || !up) {
      error_ = std::string("headless KWin did not start") + (up ? " (it ended)" : " within 60 s") +
               "; its log:\n" + slurp(log_);
      kwin_.reset();
    }
  }
  ~HeadlessKwin() {
    kwin_.reset();
    if (dir_.empty()) return;
    // The document portal that the session's bus starts mounts its files
    // under the runtime folder, and ended with the session it leaves the
    // mount behind.
    const fs::path documents = runtime() / "doc";
    if (umount2(documents.c_str(), MNT_DETACH) != 0 && errno == EPERM) [[maybe_unused]]
      const int status = std::system(
          ("fusermount3 -u -z '" + documents.string() + "' 2>/dev/null").c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  const std::string& error() const { return error_; }
  std::string log() const { return slurp(log_); }
  fs::path home() const { return dir_ / "home"; }
  fs::path runtime() const { return dir_ / "run"; }
  // The copy of a program of the build tree ("tumblewick", "kwin_input",
  // "native_press_window") that the compositor's user runs.
  fs::path program(const std::string& name) const { return bin() / name; }

  // A folder of the user of the compositor, for a test's files.
  fs::path make_folder(const std::string& name) const {
    const fs::path folder = dir_ / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    hand_over(folder);
    return folder;
  }
  // Makes `path` (a file or folder) the compositor's user's.
  void hand_over(const fs::path& path) const {
    if (uid_ == static_cast<uid_t>(-1)) return;
    [[maybe_unused]] int rc = chown(path.c_str(), uid_, gid_);
    std::error_code ec;
    if (fs::is_directory(path))
      for (const auto& entry : fs::recursive_directory_iterator(path, ec))
        rc = chown(entry.path().c_str(), uid_, gid_);
  }

  // A client of this compositor and its session bus, with no X display, as
  // the compositor's user.
  std::unique_ptr<Child> start(std::vector<std::string> argv, std::vector<std::string> env,
                               const fs::path& log, const fs::path& cwd = {}) const {
    env.push_back("WAYLAND_DISPLAY=" + std::string(socket_name));
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_);
    return std::make_unique<Child>(as_user(argv, env), std::vector<std::string>{}, log, cwd);
  }

  // Runs a command to its end as a client; its exit status.
  int run(std::vector<std::string> argv, const fs::path& log) const {
    auto child = start(std::move(argv), {}, log);
    return child->wait_exit(30s);
  }

  // Keys and pointer actions of the user, through fake input (see
  // tests/kwin_input); whether KWin took them all.
  bool user_input(const std::vector<std::string>& actions) const {
    std::vector<std::string> argv = {program("kwin_input").string()};
    argv.insert(argv.end(), actions.begin(), actions.end());
    const int status = run(argv, dir_ / "user-input.txt");
    if (status != 0)
      std::fprintf(stderr, "kwin_input: %s\n", slurp(dir_ / "user-input.txt").c_str());
    return status == 0;
  }

  // What kwin_input printed the last time (its stamps).
  std::string user_input_output() const { return slurp(dir_ / "user-input.txt"); }

  // What dbus-send --print-reply prints for a call on the session bus.
  std::string bus_call(const std::vector<std::string>& call) const {
    const fs::path out = dir_ / "bus-call.txt";
    std::vector<std::string> argv = {"/usr/bin/dbus-send", "--session", "--print-reply"};
    argv.insert(argv.end(), call.begin(), call.end());
    Child query(as_user(argv, {"DBUS_SESSION_BUS_ADDRESS=" + bus_}), {}, out);
    query.wait_exit(10s);
    return slurp(out);
  }

  bool bus_has(const std::string& name) const {
    return bus_call({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                     "org.freedesktop.DBus.ListNames"})
               .find('"' + name + '"') != std::string::npos;
  }

private:
  bool become_unprivileged() {
    const passwd* user = test::unprivileged_user(kwin_user, "", error_);
    if (!user) return false;
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    return true;
  }

  fs::path bin() const { return dir_ / "bin"; }

  // A plain copy carries no extended attribute, so no file capability.
  bool copy_programs() {
    const std::pair<fs::path, const char*> programs[] = {
        {kwin_binary, "kwin_wayland"},
        {TUMBLEWICK_BINARY_DIR "/tumblewick", "tumblewick"},
        {TUMBLEWICK_BINARY_DIR "/tests/kwin_input", "kwin_input"},
        {TUMBLEWICK_BINARY_DIR "/tests/native_press_window", "native_press_window"}};
    std::error_code ec;
    fs::create_directories(bin(), ec);
    std::vector<std::pair<fs::path, std::string>> all(std::begin(programs), std::end(programs));
    for (const fs::path& program : granted_) all.emplace_back(program, program.filename());
    for (const auto& [from, name] : all) {
      if (!fs::copy_file(from, bin() / name, fs::copy_options::overwrite_existing, ec)) {
        error_ = "cannot copy " + from.string() + " to " + bin().string() + ": " + ec.message();
        return false;
      }
    }
    return true;
  }

  // argv run with a clean environment of the compositor's user plus `env`.
  std::vector<std::string> as_user(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env) const {
    std::vector<std::string> full;
    if (uid_ != static_cast<uid_t>(-1)) full = {"/usr/sbin/runuser", "-u", kwin_user, "--"};
    for (const char* word : {"/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "LANG=C.UTF-8"})
      full.push_back(word);
    full.push_back("HOME=" + home().string());
    full.push_back("XDG_RUNTIME_DIR=" + runtime().string());
    // The sanitizers' settings reach the programs under test.
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view text = *entry;
      for (const char* prefix : {"ASAN_", "TSAN_", "UBSAN_", "LSAN_"})
        if (text.rfind(prefix, 0) == 0) full.emplace_back(text);
    }
    full.insert(full.end(), env.begin(), env.end());
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
  }

  std::vector<fs::path> granted_;
  fs::path dir_;
  fs::path log_;
  std::string bus_;
  std::string error_;
  uid_t uid_ = static_cast<uid_t>(-1);
  gid_t gid_ = static_cast<gid_t>(-1);
  std::unique_ptr<Child> kwin_;
};

// The native test window, full screen on the compositor, run as KWin's user.
class KwinWindow : public NativeWindow {
public:
  KwinWindow(const HeadlessKwin& kwin, const fs::path& folder)
      : NativeWindow(folder, [&](std::vector<std::string> argv, const fs::path& out) {
          argv.front() = kwin.program("native_press_window").string();
          return kwin.start(argv, {"QT_QPA_PLATFORM=wayland"}, out);
        }) {}
};

}  // namespace kwin_test
