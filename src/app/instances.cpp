#include "app/instances.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "app/hotkeys.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

std::string error_text(int error) { return std::generic_category().message(error); }

// The socket this process claimed, for its removal at the end, which may come
// from a signal or a lost display: a plain array.
char served_path[sizeof(sockaddr_un{}.sun_path)] = {};

struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// A folder only this user can reach: owned by them, not a link, and closed to
// everyone else. A folder of the program's own that is open to others is
// closed first: opened without following a link, it is the one looked at.
bool private_folder(const std::string& path, bool may_close) {
  Fd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0 || st.st_uid != ::getuid()) return false;
  return (st.st_mode & 077) == 0 || (may_close && ::fchmod(folder.fd, 0700) == 0);
}

// Where the window's socket may be, best first: the runtime folder, then
// folders of the user's own under /tmp and in their home. Another user may
// make the first /tmp folder before them, and a folder they do not own is
// never used, so the next name is tried; the home's cannot be taken. Every
// start goes down the same list, and a window is looked for in each folder
// before one is claimed: a runtime folder made after the window started
// (Qt makes a missing one) must not hide it.
struct SocketFolder {
  std::string path;
  bool made_here;  // made when missing; the runtime folder is the session's to make
};
std::vector<SocketFolder> socket_folders() {
  std::vector<SocketFolder> folders;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
    folders.push_back({runtime, false});
  const std::string own = "/tmp/tumblewick-" + std::to_string(::getuid());
  folders.push_back({own, true});
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') {
    const passwd* user = ::getpwuid(::getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (home && *home == '/') folders.push_back({std::string(home) + "/.cache/tumblewick", true});
  // For a user without a home.
  for (int n = 2; n <= 4; ++n) folders.push_back({own + "-" + std::to_string(n), true});
  return folders;
}

// The folder exists and is private, made first when missing where that is ours
// to do.
bool usable_folder(const SocketFolder& folder, bool make) {
  if (make && folder.made_here) {
    // A missing ~/.cache is made as private as the folder in it.
    const std::string parent = folder.path.substr(0, folder.path.rfind('/'));
    if (parent != "/tmp") ::mkdir(parent.c_str(), 0700);
    ::mkdir(folder.path.c_str(), 0700);
  }
  return private_folder(folder.path, folder.made_here);
}

// The desktop session: its Wayland display, or else its X display.
std::string session_name() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) display = std::getenv("DISPLAY");
  if (!display || !*display) return "none";
  std::string name;
  for (const char* c = display; *c; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                       (*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == ':';
    name += plain ? *c : '_';
  }
  return name;
}

sockaddr_un address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Connects without waiting; gives the socket, or -1 with `error` set.
int connect_to(const std::string& path, int& error) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  const sockaddr_un address = address_of(path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends one request and waits, up to the deadline, for the window's "ok".
bool ask(int fd, const std::string& request) {
  const Clock::time_point deadline = Clock::now() + WINDOW_ANSWER_DEADLINE;
  const auto left = [&] {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(ms, 0));
  };
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, left()) <= 0) return false;
  }
  std::string answer;
  while (answer.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, left());
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[64];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    answer.append(buffer, static_cast<std::size_t>(n));
    if (answer.size() > 64) return false;
  }
  return answer.rfind("ok\n", 0) == 0;
}

std::string encoded(const std::string& text) {
  return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

// One request, sent on a fresh connection to the session's window.
// `connected` tells whether a window socket answered the connection at all.
int request(const std::string& path, const std::string& line, bool& connected, int& error) {
  connected = false;
  Fd fd(connect_to(path, error));
  if (fd.fd < 0) return -1;
  connected = true;
  if (!ask(fd.fd, line)) return -1;
  return fd.release();
}

// Made under a lock, so that two starts that both find a socket left behind
// do not remove each other's new one.
int listen_at(const std::string& path, int& error) {
  Fd lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX) != 0) {
    error = errno;
    return -1;
  }
  // A window may have claimed it while this start waited for the lock.
  int connect_error = 0;
  if (Fd other(connect_to(path, connect_error)); other.fd >= 0) {
    error = EADDRINUSE;
    return -1;
  }
  // Nobody listens: a socket file here was left by a window that crashed.
  if (connect_error == ECONNREFUSED) ::unlink(path.c_str());
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.fd < 0) {
    error = errno;
    return -1;
  }
  const sockaddr_un address = address_of(path);
  // The folder is the user's own; the socket is closed to others as well.
  const mode_t old_mask = ::umask(077);
  const int bound = ::bind(fd.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(old_mask);
  if (bound != 0 || ::listen(fd.fd, 16) != 0) {
    error = errno;
    return -1;
  }
  return fd.release();
}

}  // namespace

namespace {

// The socket's place in each usable folder of the list, in its order;
// `make` makes the folders that are the program's own to make.
std::vector<std::string> window_socket_paths(bool make) {
  std::vector<std::string> paths;
  for (const SocketFolder& folder : socket_folders()) {
    const std::string path = folder.path + "/tumblewick-" + session_name() + ".socket";
    if (path.size() < sizeof(sockaddr_un{}.sun_path) && usable_folder(folder, make))
      paths.push_back(path);
  }
  return paths;
}

}  // namespace

WindowClaim claim_window(const std::optional<std::string>& file) {
  WindowClaim claim;
  const std::string line = file ? "open " + encoded(*file) + "\n" : std::string("show\n");
  // Twice: a window that starts at the same moment may claim the socket
  // between this start's look and its own claim.
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (const std::string& path : window_socket_paths(false)) {
      bool connected = false;
      int error = 0;
      if (Fd answered(request(path, line, connected, error)); answered.fd >= 0) {
        claim.outcome = WindowClaim::Outcome::handed_over;
        return claim;
      }
      if (connected) {
        claim.outcome = WindowClaim::Outcome::unanswered;
        claim.reason = "the Tumblewick window already open does not answer (" + path + ")";
        return claim;
      }
    }
    const std::vector<std::string> paths = window_socket_paths(true);
    if (paths.empty()) {
      claim.reason = "no private runtime folder for the window's socket";
      break;
    }
    int error = 0;
    claim.socket = listen_at(paths.front(), error);
    if (claim.socket >= 0) {
      claim.outcome = WindowClaim::Outcome::claimed;
      std::memcpy(served_path, paths.front().c_str(), paths.front().size() + 1);
      return claim;
    }
    claim.reason = "cannot make the window's socket " + paths.front() + ": " + error_text(error);
    if (error != EADDRINUSE) break;
  }
  claim.outcome = WindowClaim::Outcome::unavailable;
  return claim;
}

WindowHold::~WindowHold() {
  if (fd >= 0) ::close(fd);
}

std::unique_ptr<WindowHold> hold_in_window(const platform::KeyCombination& key) {
  for (const std::string& path : window_socket_paths(false)) {
    bool connected = false;
    int error = 0;
    const int fd = request(path, "hold " + encoded(platform::combination_text(key)) + "\n",
                           connected, error);
    if (fd >= 0) return std::make_unique<WindowHold>(fd);
    if (connected) return nullptr;
  }
  return nullptr;
}

namespace {

// A press of the key that ends a run reaches the window's own listener at
// about the moment the run's connection closes; the key stays held a little
// longer so that the window does not take that press as its own.
constexpr int HOLD_AFTER_RUN_MS = 500;

void report_if_asked(const std::string& line) {
  if (!qEnvironmentVariableIsSet("TUMBLEWICK_REPORT_WINDOW")) return;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// One connection: its requests, and the keys it holds until it closes.
class Connection final : public QObject {
public:
  Connection(QLocalSocket* socket, std::function<void(const std::optional<std::string>&)> open)
      : socket_(socket), open_(std::move(open)) {
    socket_->setParent(this);
    connect(socket_, &QLocalSocket::readyRead, this, [this] { read(); });
    connect(socket_, &QLocalSocket::disconnected, this, [this] { closed(); });
  }

private:
  // A line longer than any path or key could be is not a request.
  static constexpr qsizetype MAX_LINE = 64 * 1024;

  void read() {
    buffer_ += socket_->readAll();
    for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
      const QByteArray line = buffer_.left(end);
      buffer_.remove(0, end + 1);
      handle(line);
    }
    if (buffer_.size() > MAX_LINE) socket_->abort();
  }

  void handle(const QByteArray& line) {
    const qsizetype space = line.indexOf(' ');
    const QByteArray word = space < 0 ? line : line.left(space);
    const std::string argument =
        space < 0 ? std::string()
                  : QByteArray::fromPercentEncoding(line.mid(space + 1)).toStdString();
    if (word == "show" || (word == "open" && !argument.empty())) {
      socket_->write("ok\n");
      // After this handler: a load keeps the event loop running while it reads.
      std::optional<std::string> file;
      if (word == "open") file = argument;
      QMetaObject::invokeMethod(
          qApp, [open = open_, file] { open(file); }, Qt::QueuedConnection);
    } else if (word == "hold") {
      const auto parsed = platform::parse_combination(argument);
      if (!parsed.combination) {
        socket_->abort();
        return;
      }
      hold_hotkey(*parsed.combination);
      held_.push_back(*parsed.combination);
      report_if_asked("hold " + platform::combination_text(*parsed.combination));
      socket_->write("ok\n");
    } else {
      socket_->abort();
    }
    socket_->flush();
  }

  void closed() {
    const auto held = std::move(held_);
    held_.clear();
    if (!held.empty()) {
      QTimer::singleShot(HOLD_AFTER_RUN_MS, [held] {
        for (const auto& key : held) {
          release_hotkey(key);
          report_if_asked("release " + platform::combination_text(key));
        }
      });
    }
    deleteLater();
  }

  QLocalSocket* socket_;
  std::function<void(const std::optional<std::string>&)> open_;
  QByteArray buffer_;
  std::vector<platform::KeyCombination> held_;
};

}  // namespace

void remove_window_socket() {
  if (served_path[0]) ::unlink(served_path);
}

void serve_window(QObject& owner, int socket,
                  std::function<void(const std::optional<std::string>&)> open) {
  auto* server = new QLocalServer(&owner);
  if (!server->listen(socket)) {
    std::fprintf(stderr, "tumblewick: the window's socket cannot be used: %s\n",
                 server->errorString().toLocal8Bit().constData());
    ::close(socket);
    return;
  }
  QObject::connect(server, &QLocalServer::newConnection, server, [server, open] {
    while (QLocalSocket* socket = server->nextPendingConnection()) new Connection(socket, open);
  });
}

}  // namespace app
