#include "platform/release_guard.h"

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
#include <utility>

namespace platform {
namespace {

using Word = ReleaseGuard::Word;
static_assert(sizeof(ReleaseGuard::Note) == 4);

std::atomic<int> guard_socket{-1};

// The guard's file descriptors: its end of the socket and its own connection.
constexpr int NOTES_FD = 3;
constexpr int LINE_FD = 4;

void close_from(unsigned first) noexcept {
  if (::close_range(first, ~0U, 0) == 0) return;
  for (int fd = static_cast<int>(first); fd < 65536; ++fd) ::close(fd);
}

// The guard itself: forked from a program with threads, it makes only
// async-signal-safe calls; the backend's release writes raw requests.
[[noreturn]] void guard_main(int notes_fd, GuardLine line) noexcept {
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
  const int notes_copy = ::fcntl(notes_fd, F_DUPFD, LINE_FD + 1);
  const int line_copy = ::fcntl(line.fd, F_DUPFD, LINE_FD + 1);
  if (notes_copy < 0 || line_copy < 0) ::_exit(1);
  ::dup2(notes_copy, NOTES_FD);
  ::dup2(line_copy, LINE_FD);
  close_from(LINE_FD + 1);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3 && null >= 0; ++fd)
    if (null != fd) ::dup2(null, fd);
  if (null > LINE_FD) ::close(null);
  line.fd = LINE_FD;

  static GuardHeld held;
  unsigned char note[sizeof(ReleaseGuard::Note)];
  std::size_t note_have = 0;
  for (;;) {
    // Without POLLIN the line still wakes the guard when the server hangs up.
    pollfd fds[2] = {{NOTES_FD, POLLIN, 0},
                     {LINE_FD, static_cast<short>(line.drop_events ? POLLIN : 0), 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents & (POLLHUP | POLLERR)) ::_exit(0);  // the server is gone, and what it held
    if (fds[1].revents) {
      // Nobody reads the line's events (X11's MappingNotify reaches every
      // client): read and dropped, so that they never pile up.
      unsigned char junk[4096];
      const ssize_t n = ::read(LINE_FD, junk, sizeof junk);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
        ::_exit(0);  // the server is gone, and what it held with it
      if (n > 0) held.read_from_server += static_cast<std::size_t>(n);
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
      ReleaseGuard::Note told;
      std::memcpy(&told, note, sizeof told);
      const unsigned code = told.code % 1024u;
      switch (told.word) {
        case Word::key_down: held.keys[code] = true; break;
        case Word::key_up: held.keys[code] = false; break;
        case Word::button_down: held.buttons[code] = true; break;
        case Word::button_up: held.buttons[code] = false; break;
        case Word::lent: held.lent[code % 256] = told.width; break;
        case Word::returned: held.lent[code % 256] = 0; break;
        case Word::all_clear:
          std::memset(held.keys, 0, sizeof held.keys);
          std::memset(held.buttons, 0, sizeof held.buttons);
          std::memset(held.lent, 0, sizeof held.lent);
          break;
      }
    }
  }
  bool any = false;
  for (bool key : held.keys) any = any || key;
  for (bool button : held.buttons) any = any || button;
  for (std::uint8_t width : held.lent) any = any || width;
  if (any && line.release) line.release(line, held);
  ::_exit(0);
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
  if (note.code >= 1024) return;
  switch (note.word) {
    case Word::key_down: keys_.set(note.code); break;
    case Word::key_up: keys_.reset(note.code); break;
    case Word::button_down: buttons_.set(note.code); break;
    case Word::button_up: buttons_.reset(note.code); break;
    case Word::lent: lent_[note.code % 256] = note.width; break;
    case Word::returned: lent_[note.code % 256] = 0; break;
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
  std::optional<GuardLine> line;
  try {
    if (connect_) line = connect_();
  } catch (...) {
    return false;
  }
  if (!line || line->fd < 0) return false;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    ::close(line->fd);
    return false;
  }
  const pid_t pid = ::fork();
  if (pid == 0) guard_main(pair[1], *line);
  ::close(pair[1]);
  ::close(line->fd);  // the guard's alone from here on
  if (pid < 0) {
    ::close(pair[0]);
    return false;
  }
  fd_ = pair[0];
  pid_ = pid;
  guard_socket = fd_;

  std::vector<Note> held;
  try {
    for (unsigned code = 0; code < 1024; ++code) {
      const auto c = static_cast<std::uint16_t>(code);
      if (keys_.test(code)) held.push_back({Word::key_down, c});
      if (buttons_.test(code)) held.push_back({Word::button_down, c});
      if (code < 256 && lent_[code]) held.push_back({Word::lent, c, lent_[code]});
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

}  // namespace platform
