#include "platform/wlroots/sway_hotkeys.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform::wlroots {
namespace {

constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t run_command = 0, subscribe = 2;
constexpr std::uint32_t binding_event = 0x80000005u;

class Socket {
public:
  explicit Socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
      throw InputError("Hotkeys cannot work: SWAYSOCK is too long a path.");
    std::memcpy(address.sun_path, path.c_str(), path.size());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      const std::string why = std::strerror(errno);
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      throw InputError("Hotkeys cannot work: sway does not answer on SWAYSOCK (" + path + ": " +
                       why + ").");
    }
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

  bool send(std::uint32_t type, const QByteArray& payload) {
    QByteArray message(magic, sizeof magic);
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message.append(payload);
    const char* at = message.constData();
    std::size_t left = static_cast<std::size_t>(message.size());
    while (left > 0) {
      const ssize_t n = ::send(fd_, at, left, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    return true;
  }
  // The next message; false when the connection ended.
  bool receive(std::uint32_t& type, QByteArray& payload) {
    char header[sizeof magic + 8];
    if (!read_exactly(header, sizeof header)) return false;
    if (std::memcmp(header, magic, sizeof magic) != 0) return false;
    std::uint32_t words[2];
    std::memcpy(words, header + sizeof magic, sizeof words);
    if (words[0] > (64u << 20)) return false;
    type = words[1];
    payload.resize(static_cast<qsizetype>(words[0]));
    return read_exactly(payload.data(), words[0]);
  }
  // The reply to a request: events that come first are skipped.
  QByteArray request(std::uint32_t type, const QByteArray& payload) {
    if (!send(type, payload)) return {};
    std::uint32_t got = 0;
    QByteArray reply;
    while (receive(got, reply))
      if (got == type) return reply;
    return {};
  }

private:
  bool read_exactly(char* at, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::recv(fd_, at, size, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  int fd_ = -1;
};

// Why a command list failed, from sway's reply; empty when every one succeeded.
std::string command_failure(const QByteArray& reply) {
  const QJsonDocument document = QJsonDocument::fromJson(reply);
  if (!document.isArray()) return "sway gave no answer";
  for (const QJsonValue& result : document.array()) {
    const QJsonObject object = result.toObject();
    if (!object.value("success").toBool())
      return object.value("error").toString("sway refused it").toStdString();
  }
  return {};
}

class SwayHotkeys final : public Listener {
public:
  SwayHotkeys(const std::string& path, std::vector<Hotkey> table)
      : commands_(path), events_(path), table_(std::move(table)) {
    const QByteArray subscribed = events_.request(subscribe, R"(["binding"])");
    if (!QJsonDocument::fromJson(subscribed).object().value("success").toBool())
      throw InputError("Hotkeys cannot work: sway refused to report key bindings.");
    if (::pipe2(wake_, O_CLOEXEC) != 0)
      throw InputError("Hotkeys cannot work: " + std::string(std::strerror(errno)));
    const std::string prefix = "tumblewick-" + std::to_string(::getpid()) + "-";
    for (std::size_t i = 0; i < table_.size(); ++i) {
      const std::string key = sway_key_name(table_[i].key);
      if (key.empty()) continue;
      const std::string tag = prefix + std::to_string(i);
      const std::string failure = command_failure(commands_.request(
          run_command, QByteArray::fromStdString("bindsym --no-repeat " + key + " nop " + tag)));
      if (!failure.empty()) {
        unbind();
        close_wake();
        throw InputError("Hotkeys cannot work: sway would not bind " + key + " (" + failure + ").");
      }
      bound_.push_back(key);
      tags_.push_back({"nop " + tag, i});
    }
    thread_ = std::thread([this] { run(); });
  }
  ~SwayHotkeys() override {
    stop();
    join();
    unbind();
    close_wake();
  }
  // The bindings go at once, not with the listener's thread: the program
  // stops its listener on its way out and ends without waiting for it, and a
  // binding left behind would keep the key from every window for the rest of
  // the session.
  void stop() override {
    if (stopping_.exchange(true)) return;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], "x", 1);
    unbind();
  }
  void join() override {
    if (thread_.joinable()) thread_.join();
  }

private:
  void run() {
    while (!stopping_) {
      pollfd fds[2] = {{events_.fd(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      std::uint32_t type = 0;
      QByteArray payload;
      if (!events_.receive(type, payload)) return;  // sway has gone
      if (type != binding_event) continue;
      const QJsonObject binding =
          QJsonDocument::fromJson(payload).object().value("binding").toObject();
      const std::string command = binding.value("command").toString().toStdString();
      for (const auto& [tag, index] : tags_)
        if (command == tag && table_[index].action) table_[index].action();
    }
  }
  // Only ever on the commands' socket, which the listener's thread never uses.
  void unbind() {
    std::lock_guard lock(unbind_mutex_);
    for (const std::string& key : bound_)
      commands_.request(run_command, QByteArray::fromStdString("unbindsym --no-repeat " + key));
    bound_.clear();
  }
  void close_wake() {
    for (int& fd : wake_)
      if (fd >= 0) ::close(std::exchange(fd, -1));
  }

  Socket commands_;
  Socket events_;
  std::vector<Hotkey> table_;
  std::mutex unbind_mutex_;
  std::vector<std::string> bound_;  // under unbind_mutex_ once the thread runs
  std::vector<std::pair<std::string, std::size_t>> tags_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace

std::string sway_key_name(const KeyCombination& combination) {
  if (combination.modifiers & modifier::alt_gr) return {};
  const std::string name = xkb_key_name(combination.key);
  if (name.empty()) return {};
  std::string text;
  if (combination.modifiers & modifier::ctrl) text += "Ctrl+";
  if (combination.modifiers & modifier::alt) text += "Mod1+";
  if (combination.modifiers & modifier::shift) text += "Shift+";
  if (combination.modifiers & modifier::super) text += "Mod4+";
  return text + name;
}

std::unique_ptr<Listener> listen_sway_hotkeys(const std::string& socket_path,
                                              std::vector<Hotkey> table) {
  return std::make_unique<SwayHotkeys>(socket_path, std::move(table));
}

}  // namespace platform::wlroots
