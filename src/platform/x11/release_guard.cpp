#include "platform/x11/release_guard.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/x11/raw_requests.h"

namespace platform::x11 {
namespace {

using Word = ReleaseGuard::Word;

std::atomic<int> guard_socket{-1};

// The guard's file descriptors: its end of the socket and its X connection.
constexpr int NOTES_FD = 3;
constexpr int X_FD = 4;

void close_from(unsigned first) noexcept {
  if (::close_range(first, ~0U, 0) == 0) return;
  for (int fd = static_cast<int>(first); fd < 65536; ++fd) ::close(fd);
}

// The guard itself: forked from a program with threads, it makes only
// async-signal-safe calls, and so speaks X through raw requests.
[[noreturn]] void guard_main(int notes_fd, int x_fd, int xtest_opcode) noexcept {
  // Its job ends with its socket, not with a signal meant for the program: a
  // terminal's Ctrl+C or a kill of the program's group must not take it first.
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, nullptr);
  ::setsid();
  // Its own name in ps and top (15 characters at most).
  ::prctl(PR_SET_NAME, "tumblewick-grd", 0, 0, 0);
  // Nothing else of the program's is kept open: a pipe that another process
  // waits to see closed is not held open by the guard.
  const int notes_copy = ::fcntl(notes_fd, F_DUPFD, X_FD + 1);
  const int x_copy = ::fcntl(x_fd, F_DUPFD, X_FD + 1);
  if (notes_copy < 0 || x_copy < 0) ::_exit(1);
  ::dup2(notes_copy, NOTES_FD);
  ::dup2(x_copy, X_FD);
  close_from(X_FD + 1);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3 && null >= 0; ++fd)
    if (null != fd) ::dup2(null, fd);
  if (null > X_FD) ::close(null);

  static bool key[256], button[256];
  static unsigned char lent[256];
  unsigned char note[4];
  std::size_t note_have = 0;
  std::size_t x_skip = 0;  // bytes read into the server's current 32-byte message
  for (;;) {
    pollfd fds[2] = {{NOTES_FD, POLLIN, 0}, {X_FD, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) {
      // Nobody reads this connection's events (MappingNotify reaches every
      // client): read and dropped, so that they never pile up at the server.
      unsigned char junk[4096];
      const ssize_t n = ::read(X_FD, junk, sizeof junk);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
        ::_exit(0);  // the server is gone, and what it held with it
      if (n > 0) x_skip = (x_skip + static_cast<std::size_t>(n)) % 32;
    }
    if (!fds[0].revents) continue;
    unsigned char bytes[512];
    const ssize_t n = ::read(NOTES_FD, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program has ended
    for (ssize_t i = 0; i < n; ++i) {
      note[note_have++] = bytes[i];
      if (note_have < sizeof note) continue;
      note_have = 0;
      const unsigned char code = note[1];
      switch (static_cast<Word>(note[0])) {
        case Word::key_down: key[code] = true; break;
        case Word::key_up: key[code] = false; break;
        case Word::button_down: button[code] = true; break;
        case Word::button_up: button[code] = false; break;
        case Word::lent: lent[code] = note[2]; break;
        case Word::returned: lent[code] = 0; break;
        case Word::all_clear:
          std::memset(key, 0, sizeof key);
          std::memset(button, 0, sizeof button);
          std::memset(lent, 0, sizeof lent);
          break;
      }
    }
  }

  bool any = false;
  for (int code = 0; code < 256; ++code) {
    if (key[code]) raw::fake_release(X_FD, xtest_opcode, KeyRelease, code);
    if (button[code]) raw::fake_release(X_FD, xtest_opcode, ButtonRelease, code);
    any = any || key[code] || button[code];
  }
  for (int code = 0; code < 256; ++code)
    if (lent[code]) {
      raw::clear_keycode(X_FD, code, lent[code]);
      any = true;
    }
  if (any) raw::await_round_trip(X_FD, static_cast<int>(x_skip));
  ::_exit(0);
}

// The connections given to guards: Xlib must never speak on them again, nor
// close them (that is a round trip), so they stay allocated.
std::vector<Display*>& given_connections() {
  static auto* given = new std::vector<Display*>;
  return *given;
}

bool send_all(int fd, const void* data, std::size_t size) noexcept {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool holds(Word word) {
  return word == Word::key_down || word == Word::button_down || word == Word::lent;
}

}  // namespace

int release_guard_socket() noexcept { return guard_socket.load(); }

ReleaseGuard::~ReleaseGuard() {
  if (fd_ < 0) return;
  const Note clear{Word::all_clear, 0};
  send_all(fd_, &clear, sizeof clear);
  stop();
}

void ReleaseGuard::keep(const Note& note) noexcept {
  switch (note.word) {
    case Word::key_down: keys_.set(note.code); break;
    case Word::key_up: keys_.reset(note.code); break;
    case Word::button_down: buttons_.set(note.code); break;
    case Word::button_up: buttons_.reset(note.code); break;
    case Word::lent: lent_[note.code] = note.width; break;
    case Word::returned: lent_[note.code] = 0; break;
    case Word::all_clear:
      keys_.reset();
      buttons_.reset();
      lent_.fill(0);
      break;
  }
}

void ReleaseGuard::tell(const std::vector<Note>& notes) noexcept {
  bool pressing = false;
  for (const Note& note : notes) {
    keep(note);
    pressing = pressing || holds(note.word);
  }
  if (fd_ >= 0) {
    if (send_all(fd_, notes.data(), notes.size() * sizeof(Note))) return;
    stop();  // the guard has gone; a new one is told what is held now
  }
  if (pressing && !failed_) failed_ = !start();
}

bool ReleaseGuard::start() noexcept {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(display, "XTEST", &opcode, &event, &error)) {
    XCloseDisplay(display);
    return false;
  }
  // Nothing of Xlib's may be left to come on the connection the guard takes.
  XSync(display, False);
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    XCloseDisplay(display);
    return false;
  }
  const pid_t pid = ::fork();
  if (pid == 0) guard_main(pair[1], ConnectionNumber(display), opcode);
  ::close(pair[1]);
  if (pid < 0) {
    ::close(pair[0]);
    XCloseDisplay(display);
    return false;
  }
  ::close(ConnectionNumber(display));
  try {
    given_connections().push_back(display);
  } catch (...) {
    // Only the bookkeeping of an allocation that is never freed anyway.
  }
  fd_ = pair[0];
  pid_ = pid;
  guard_socket = fd_;

  std::vector<Note> held;
  try {
    for (unsigned code = 0; code < 256; ++code) {
      const auto c = static_cast<std::uint8_t>(code);
      if (keys_.test(code)) held.push_back({Word::key_down, c});
      if (buttons_.test(code)) held.push_back({Word::button_down, c});
      if (lent_[code]) held.push_back({Word::lent, c, lent_[code]});
    }
  } catch (...) {
    return true;
  }
  if (!send_all(fd_, held.data(), held.size() * sizeof(Note))) stop();
  return true;
}

void ReleaseGuard::stop() noexcept {
  int fd = fd_;
  guard_socket.compare_exchange_strong(fd, -1);
  ::close(fd_);
  fd_ = -1;
  // The guard ends at once on its closed socket; one that is still on its way
  // out is reaped by whoever takes the program's orphans.
  if (pid_ > 0) ::waitpid(pid_, nullptr, WNOHANG);
  pid_ = 0;
}

}  // namespace platform::x11
