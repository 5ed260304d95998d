#include "platform/wlroots/sway_hotkeys.h"
#include "platform/wlroots/sway_bindings.h"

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
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace platform::wlroots {
namespace {

constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t run_command = 0, subscribe = 2;
constexpr std::uint32_t binding_event = 0x80000005u;

using Clock = std::chrono::steady_clock;
// A sway that has not answered in this time will not: start-up goes on
// without hotkeys rather than wait for it.
constexpr auto answer_time = std::chrono::seconds(2);
// sway's answers to our requests and its binding events take a few hundred
// bytes; a larger message is refused before anything is allocated for it.
constexpr std::uint32_t max_message_bytes = 64u << 10;
// Events of other kinds that may come before an answer; a stream of them
// that never ends is a sway gone wrong.
constexpr int max_skipped_messages = 256;

class Socket {
public:
  explicit Socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
      throw InputError("Hotkeys cannot work: SWAYSOCK is too long a path.");
    std::memcpy(address.sun_path, path.c_str(), path.size());
    // Non-blocking from the start: a sway that accepts no more connections
    // refuses at once (EAGAIN) instead of keeping connect() waiting.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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

  // Why the last call that failed did, in words that follow "Hotkeys cannot
  // work: ".
  const std::string& failure() const { return failure_; }

  bool send(std::uint32_t type, const QByteArray& payload, Clock::time_point deadline) {
    QByteArray message(magic, sizeof magic);
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message.append(payload);
    const char* at = message.constData();
    std::size_t left = static_cast<std::size_t>(message.size());
    while (left > 0) {
      const ssize_t n = ::send(fd_, at, left, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        if (!wait_for(POLLOUT, deadline)) return false;
        continue;
      }
      if (n <= 0) return fail("sway closed the connection");
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    return true;
  }
  // The next message; false when it did not come whole by `deadline`, when
  // `wake_fd` became readable first, or when it was not one to take.
  bool receive(std::uint32_t& type, QByteArray& payload, Clock::time_point deadline,
               int wake_fd = -1) {
    char header[sizeof magic + 8];
    if (!read_exactly(header, sizeof header, deadline, wake_fd)) return false;
    if (std::memcmp(header, magic, sizeof magic) != 0)
      return fail("SWAYSOCK does not speak sway's IPC protocol");
    std::uint32_t words[2];
    std::memcpy(words, header + sizeof magic, sizeof words);
    if (words[0] > max_message_bytes)
      return fail("sway sent a message of " + std::to_string(words[0]) + " bytes, more than the " +
                  std::to_string(max_message_bytes >> 10) + " KB that any answer takes");
    type = words[1];
    payload.resize(static_cast<qsizetype>(words[0]));
    return read_exactly(payload.data(), words[0], deadline, wake_fd);
  }
  // The reply to a request, within the answer time; events that come first
  // are skipped. Empty (and failure() set) when there is none.
  QByteArray request(std::uint32_t type, const QByteArray& payload) {
    const Clock::time_point deadline = Clock::now() + answer_time;
    if (!send(type, payload, deadline)) return {};
    std::uint32_t got = 0;
    QByteArray reply;
    for (int skipped = 0; receive(got, reply, deadline); ++skipped) {
      if (got == type) return reply;
      if (skipped == max_skipped_messages) {
        fail("sway sent more than " + std::to_string(max_skipped_messages) +
             " events instead of an answer");
        return {};
      }
    }
    return {};
  }

private:
  bool fail(std::string why) {
    failure_ = std::move(why);
    return false;
  }
  // Waits until the socket is ready for `events`; false at the deadline or
  // when `wake_fd` is readable.
  bool wait_for(short events, Clock::time_point deadline, int wake_fd = -1) {
    for (;;) {
      int timeout = -1;
      if (deadline != Clock::time_point::max()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
          return fail("sway did not answer within " + std::to_string(answer_time.count()) +
                      " seconds");
        timeout = static_cast<int>(left.count());
      }
      pollfd fds[2] = {{fd_, events, 0}, {wake_fd, POLLIN, 0}};
      const int ready = ::poll(fds, wake_fd >= 0 ? 2 : 1, timeout);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return fail(std::string("poll: ") + std::strerror(errno));
      if (wake_fd >= 0 && fds[1].revents) return fail("stopped");
      if (ready > 0) return true;
    }
  }
  bool read_exactly(char* at, std::size_t size, Clock::time_point deadline, int wake_fd) {
    while (size > 0) {
      const ssize_t n = ::recv(fd_, at, size, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        if (!wait_for(POLLIN, deadline, wake_fd)) return false;
        continue;
      }
      if (n < 0) return fail(std::string("recv: ") + std::strerror(errno));
      if (n == 0) return fail("sway closed the connection");
      at += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  int fd_ = -1;
  std::string failure_;
};

// Why a command list failed, from sway's reply; empty when every one succeeded.
std::string command_failure(const Socket& socket, const QByteArray& reply) {
  const QJsonDocument document = QJsonDocument::fromJson(reply);
  if (!document.isArray())
    return socket.failure().empty() ? "sway gave no answer" : socket.failure();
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
      : socket_path_(path), commands_(path), events_(path), table_(std::move(table)) {
    const QByteArray subscribed = events_.request(subscribe, R"(["binding"])");
    if (subscribed.isNull() && !events_.failure().empty())
      throw InputError("Hotkeys cannot work: " + events_.failure() + ".");
    if (!QJsonDocument::fromJson(subscribed).object().value("success").toBool())
      throw InputError("Hotkeys cannot work: sway refused to report key bindings.");
    if (::pipe2(wake_, O_CLOEXEC) != 0)
      throw InputError("Hotkeys cannot work: " + std::string(std::strerror(errno)));
    remove_stale_bindings();
    // Recorded before they are made: a kill between the two leaves no
    // binding that the next run cannot find.
    const std::string prefix = "tumblewick-" + std::to_string(::getpid()) + "-";
    BindingRecord record{::getpid(), process_start_time(::getpid()), socket_path_, {}};
    for (std::size_t i = 0; i < table_.size(); ++i) {
      const std::string key = sway_key_name(table_[i].key);
      if (key.empty()) continue;
      record.bindings.push_back({key, "nop " + prefix + std::to_string(i)});
      tags_.push_back({record.bindings.back().command, i});
    }
    write_binding_record(records_folder_, record);
    for (const SwayBinding& binding : record.bindings) {
      const std::string failure = command_failure(
          commands_, commands_.request(run_command, QByteArray::fromStdString(
                                                        "bindsym --no-repeat " + binding.key + " " +
                                                        binding.command)));
      if (!failure.empty()) {
        unbind();
        remove_binding_record(records_folder_, ::getpid());
        close_wake();
        throw InputError("Hotkeys cannot work: sway would not bind " + binding.key + " (" +
                         failure + ").");
      }
      bound_.push_back(binding.key);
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
      std::uint32_t type = 0;
      QByteArray payload;
      // Events come when they come; a stop wakes the wait, even in the middle
      // of a message that sway never finishes.
      if (!events_.receive(type, payload, Clock::time_point::max(), wake_[0])) return;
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
    if (bound_.empty()) return;
    const auto records = read_binding_records(records_folder_);
    for (const std::string& key : bound_)
      commands_.request(run_command, QByteArray::fromStdString(
                                         release_command(key, ::getpid(), socket_path_, records)));
    bound_.clear();
    remove_binding_record(records_folder_, ::getpid());
  }
  // Bindings of processes that ended without taking them away (killed,
  // crashed) go, or come back to a live process that bound the same key.
  void remove_stale_bindings() {
    const auto records = read_binding_records(records_folder_);
    for (const BindingRecord& record : records) {
      if (record.pid == ::getpid() || is_live(record)) continue;
      if (record.socket == socket_path_) {
        for (const SwayBinding& binding : record.bindings)
          commands_.request(run_command, QByteArray::fromStdString(release_command(
                                             binding.key, record.pid, socket_path_, records)));
      } else if (std::error_code gone; std::filesystem::exists(record.socket, gone) || gone) {
        continue;  // another sway's, still running: its own next listener sees to it
      }
      remove_binding_record(records_folder_, record.pid);
    }
  }
  void close_wake() {
    for (int& fd : wake_)
      if (fd >= 0) ::close(std::exchange(fd, -1));
  }

  const std::string socket_path_;
  const std::string records_folder_ = binding_records_folder();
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
