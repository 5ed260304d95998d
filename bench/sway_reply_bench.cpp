// What a huge answer from sway costs the program: a sway stand-in answers the
// hotkeys' first request with a 60 MB message, and the peak resident memory
// of a fresh process that starts the hotkeys against it is set beside that of
// one that gets a small answer. The goal: a message costs at most twice its
// size.

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/input.h"
#include "platform/wlroots/sway_hotkeys.h"

namespace {

constexpr std::uint32_t huge_bytes = 60u << 20;

bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Serves one connection after another on `path`: each first request gets a
// JSON answer of `size` bytes, a list of command results as sway sends them,
// many of them, as a sway gone wrong might.
[[noreturn]] void serve(const std::string& path, std::uint32_t size) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 8) != 0)
    ::_exit(1);
  const std::string element = R"({"success":true},)";
  const std::string last = R"({"success":true}])";
  std::string body = "[";
  while (body.size() + element.size() + last.size() <= size) body += element;
  body += last;
  body.resize(size, ' ');
  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    if (::fork() == 0) {
      char header[14];
      for (std::size_t got = 0; got < sizeof header;) {
        const ssize_t n = ::recv(fd, header + got, sizeof header - got, 0);
        if (n <= 0) ::_exit(0);
        got += static_cast<std::size_t>(n);
      }
      std::uint32_t words[2];
      std::memcpy(words, header + 6, sizeof words);
      std::string skip(words[0], '\0');
      for (std::size_t got = 0; got < skip.size();) {
        const ssize_t n = ::recv(fd, skip.data() + got, skip.size() - got, 0);
        if (n <= 0) ::_exit(0);
        got += static_cast<std::size_t>(n);
      }
      std::string message = "i3-ipc";
      const std::uint32_t reply[2] = {size, words[1]};
      message.append(reinterpret_cast<const char*>(reply), sizeof reply);
      if (!send_all(fd, message.data(), message.size()) || !send_all(fd, body.data(), body.size()))
        ::_exit(0);
      char ignored;
      while (::recv(fd, &ignored, 1, 0) > 0) {
      }
      ::_exit(0);
    }
    ::close(fd);
  }
}

// The peak resident memory, in KiB, of a fresh process that starts the
// hotkeys against the sway at `path`.
long peak_kib_of_a_start(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      auto listener = platform::wlroots::listen_sway_hotkeys(path, {});
    } catch (const platform::InputError&) {
    }
    ::_exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  char folder[] = "/tmp/sway-reply-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  const std::string small = std::string(folder) + "/small.sock";
  const std::string huge = std::string(folder) + "/huge.sock";
  const pid_t small_server = ::fork();
  if (small_server == 0) serve(small, 64);
  const pid_t huge_server = ::fork();
  if (huge_server == 0) serve(huge, huge_bytes);
  for (const std::string& path : {small, huge})
    while (::access(path.c_str(), F_OK) != 0) ::usleep(1000);

  const long base = peak_kib_of_a_start(small);
  const long peak = peak_kib_of_a_start(huge);
  // A refused message may cost nothing at all, and the two runs differ by noise.
  const double extra_mb = std::max(0.0, static_cast<double>(peak - base) / 1024.0);
  const double message_mb = huge_bytes / 1048576.0;
  std::printf("peak resident memory: %.1f MiB with a small answer, %.1f MiB with a %.0f MiB one\n",
              base / 1024.0, peak / 1024.0, message_mb);
  std::printf("BENCH|sway_huge_reply_cost|%.2f|x message size|<=|2\n", extra_mb / message_mb);

  ::kill(small_server, SIGKILL);
  ::kill(huge_server, SIGKILL);
  ::waitpid(small_server, nullptr, 0);
  ::waitpid(huge_server, nullptr, 0);
  std::remove(small.c_str());
  std::remove(huge.c_str());
  ::rmdir(folder);
  return 0;
}
