// The hotkeys on sway against a sway of the test's own making that speaks
// the IPC protocol well or badly: a listener never waits on sway for good,
// takes no more than a message's worth of memory, and takes away the
// bindings of processes that died without doing so.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/wlroots/sway_bindings.h"
#include "platform/wlroots/sway_hotkeys.h"
#include "support/poll.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Hotkey;
using platform::KeyCombination;

constexpr std::uint32_t run_command = 0, subscribe = 2;
constexpr std::uint32_t workspace_event = 0x80000000u, binding_event = 0x80000005u;

std::string message(std::uint32_t type, const std::string& payload,
                    std::optional<std::uint32_t> claimed = std::nullopt) {
  std::string text = "i3-ipc";
  const std::uint32_t header[2] = {claimed.value_or(static_cast<std::uint32_t>(payload.size())),
                                   type};
  text.append(reinterpret_cast<const char*>(header), sizeof header);
  return text + payload;
}

bool send_all(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// How the fake answers a request.
enum class Answer {
  well,      // as sway does
  silent,    // never
  partial,   // 10 bytes of a claimed 60 MB, then nothing
  flooding,  // events of another kind, without end
  huge,      // a claimed 60 MB, sent whole
  not_sway,  // something else than the protocol
};

// A sway IPC socket served by a thread of the test: each request is kept,
// and answered as `answer` says.
class FakeSway {
public:
  FakeSway(const fs::path& folder, Answer answer) : path_(folder / "sway.sock"), answer_(answer) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
      throw std::runtime_error("cannot listen on " + path_.string());
    ::pipe2(stop_, O_CLOEXEC);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeSway() {
    ::write(stop_[1], "x", 1);
    thread_.join();
    for (auto& t : clients_) t.join();
    for (int fd : {listener_, stop_[0], stop_[1]}) ::close(fd);
  }
  const fs::path& path() const { return path_; }
  std::vector<std::string> commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }
  // Sends `bytes` to every connection that subscribed to events.
  void send_event(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    for (int fd : subscribers_) send_all(fd, bytes);
  }

private:
  bool stopping() {
    pollfd fd{stop_[0], POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
  }
  // Reads exactly `size` bytes, unless the test ends first.
  bool read_exactly(int fd, char* at, std::size_t size) {
    while (size > 0) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) <= 0 || fds[1].revents) return false;
      const ssize_t n = ::recv(fd, at, size, 0);
      if (n <= 0) return false;
      at += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  void serve() {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) <= 0 || fds[1].revents) return;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients_.emplace_back([this, fd] { answer(fd); });
    }
  }
  void answer(int fd) {
    char header[14];
    while (read_exactly(fd, header, sizeof header)) {
      std::uint32_t words[2];
      std::memcpy(words, header + 6, sizeof words);
      std::string payload(words[0], '\0');
      if (!read_exactly(fd, payload.data(), payload.size())) break;
      const std::uint32_t type = words[1];
      {
        std::lock_guard lock(mutex_);
        if (type == run_command) commands_.push_back(payload);
      }
      if (!reply(fd, type)) break;
    }
    {
      std::lock_guard lock(mutex_);
      std::erase(subscribers_, fd);
    }
    ::close(fd);
  }
  bool reply(int fd, std::uint32_t type) {
    const std::string big(1 << 20, ' ');
    switch (answer_) {
      case Answer::well:
        if (type == subscribe) {
          std::lock_guard lock(mutex_);
          subscribers_.push_back(fd);
          return send_all(fd, message(type, R"({"success": true})"));
        }
        return send_all(fd, message(type, R"([{"success": true}])"));
      case Answer::silent: return true;
      case Answer::partial: send_all(fd, message(type, "[{\"succes", 60u << 20)); return true;
      case Answer::flooding:
        while (!stopping() && send_all(fd, message(workspace_event, R"({"change":"focus"})"))) {
        }
        return false;
      case Answer::huge:
        if (!send_all(fd, message(type, "", 60u << 20))) return false;
        for (int i = 0; i < 60 && !stopping(); ++i)
          if (!send_all(fd, big)) return false;
        return true;
      case Answer::not_sway: return send_all(fd, "HTTP/1.1 400 Bad Request\r\n\r\n");
    }
    return false;
  }

  fs::path path_;
  Answer answer_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::mutex mutex_;
  std::vector<std::string> commands_;
  std::vector<int> subscribers_;
  std::thread thread_;
  std::vector<std::thread> clients_;
};

// Starts listening from a thread of its own, so that a listener that never
// returns fails the test instead of hanging it. The error's text, or "" and
// the listener when it started.
struct Started {
  std::string error;
  std::unique_ptr<platform::Listener> listener;
};

std::optional<Started> start_listening(const fs::path& socket, std::vector<Hotkey> table) {
  struct Shared {
    std::mutex mutex;
    std::optional<Started> started;
  };
  auto shared = std::make_shared<Shared>();
  std::thread([shared, socket, table = std::move(table)]() mutable {
    Started started;
    try {
      started.listener = platform::wlroots::listen_sway_hotkeys(socket.string(), std::move(table));
    } catch (const platform::InputError& e) {
      started.error = e.what();
    }
    std::lock_guard lock(shared->mutex);
    shared->started = std::move(started);
  }).detach();
  test::eventually(
      [&] {
        std::lock_guard lock(shared->mutex);
        return shared->started.has_value();
      },
      20s);
  std::lock_guard lock(shared->mutex);
  return std::move(shared->started);
}

// Each listener test keeps its binding records in a folder of its own.
class SwaySocket : public testing::Test {
protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_runtime_ = old;
    ::setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
  }
  void TearDown() override {
    if (old_runtime_)
      ::setenv("XDG_RUNTIME_DIR", old_runtime_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  const fs::path& folder() const { return folder_.path(); }
  fs::path records() const { return folder_.path() / "tumblewick" / "sway-bindings"; }

private:
  test::WorkFolder folder_{"sway-socket", test::WorkFolder::Enter::no};
  std::optional<std::string> old_runtime_;
};

TEST_F(SwaySocket, ABadSwayGivesAReasonAndNeverAWaitForGood) {
  struct Case {
    Answer answer;
    const char* reason;  // what the error says
  };
  const Case cases[] = {
      {Answer::silent, "sway did not answer within 2 seconds"},
      {Answer::partial, "sway sent a message of 62914560 bytes"},
      {Answer::huge, "sway sent a message of 62914560 bytes"},
      {Answer::flooding, "events instead of an answer"},
      {Answer::not_sway, "does not speak sway's IPC protocol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    FakeSway sway(folder(), c.answer);
    const auto started = start_listening(sway.path(), {Hotkey{KeyCombination("F9"), [] {}}});
    ASSERT_TRUE(started) << "the listener is still waiting on sway";
    EXPECT_EQ(started->listener, nullptr);
    EXPECT_EQ(started->error.rfind("Hotkeys cannot work: ", 0), 0u) << started->error;
    EXPECT_NE(started->error.find(c.reason), std::string::npos) << started->error;
    fs::remove(sway.path());
  }
}

// The control beside the cases above: the same fake, answering well, gives a
// listener whose key works, and whose binding goes when it stops.
TEST_F(SwaySocket, AWellAnsweringSwayBindsTheKeyAndItsEventsCome) {
  FakeSway sway(folder(), Answer::well);
  std::atomic<int> pressed{0};
  auto started = start_listening(sway.path(), {Hotkey{KeyCombination("F9"), [&] { ++pressed; }}});
  ASSERT_TRUE(started);
  ASSERT_NE(started->listener, nullptr) << started->error;
  const std::string tag = "tumblewick-" + std::to_string(::getpid()) + "-0";
  EXPECT_EQ(sway.commands(), std::vector<std::string>{"bindsym --no-repeat F9 nop " + tag});
  EXPECT_TRUE(fs::exists(records() / std::to_string(::getpid())));
  sway.send_event(message(workspace_event, R"({"change":"focus"})"));
  sway.send_event(message(binding_event, R"({"binding":{"command":"nop )" + tag + R"("}})"));
  EXPECT_TRUE(test::eventually([&] { return pressed == 1; }));
  started->listener->stop();
  started->listener->join();
  EXPECT_EQ(sway.commands().back(), "unbindsym --no-repeat F9");
  EXPECT_FALSE(fs::exists(records() / std::to_string(::getpid())));
}

// An event that sway starts and never finishes leaves the listener's thread
// waiting; a stop must still end it.
TEST_F(SwaySocket, AStopEndsAListenerInTheMiddleOfAnEvent) {
  FakeSway sway(folder(), Answer::well);
  auto started = start_listening(sway.path(), {Hotkey{KeyCombination("F9"), [] {}}});
  ASSERT_TRUE(started);
  ASSERT_NE(started->listener, nullptr) << started->error;
  sway.send_event(message(binding_event, "{\"bind", 200));
  std::atomic<bool> joined{false};
  std::thread stopper([&] {
    started->listener->stop();
    started->listener->join();
    joined = true;
  });
  const bool ended = test::eventually([&] { return joined.load(); }, 20s);
  if (ended)
    stopper.join();
  else
    stopper.detach();
  EXPECT_TRUE(ended);
}

// A process that no longer runs: a child that has ended and been reaped.
int ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(SwaySocket, BindingsOfEndedProcessesGoAtStart) {
  using platform::wlroots::BindingRecord;
  const pid_t live = ::fork();
  if (live == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(live, 0);
  ASSERT_TRUE(
      test::eventually([&] { return !platform::wlroots::process_start_time(live).empty(); }));
  const std::string live_started = platform::wlroots::process_start_time(live);
  struct Case {
    const char* name;
    std::vector<BindingRecord> records;  // {pid, started, socket, bindings}, before the start
    std::vector<std::string> commands;   // what the new listener tells sway first
    std::vector<int> left;               // the records still there after
  };
  const int dead = ended_process();
  const std::string sock = (folder() / "sway.sock").string();
  const std::string other = (folder() / "gone.sock").string();
  const std::vector<Case> cases = {
      {"a killed run's key is unbound",
       {{dead, "1", sock, {{"F9", "nop tumblewick-1-0"}, {"Ctrl+Mod1+r", "nop tumblewick-1-1"}}}},
       {"unbindsym --no-repeat F9", "unbindsym --no-repeat Ctrl+Mod1+r"},
       {}},
      {"a killed run's key goes back to the window that bound it too",
       {{dead, "1", sock, {{"F9", "nop tumblewick-1-0"}}},
        {live, live_started, sock, {{"F9", "nop tumblewick-7-1"}}}},
       {"bindsym --no-repeat F9 nop tumblewick-7-1"},
       {live}},
      {"a live process's bindings stay",
       {{live, live_started, sock, {{"F9", "nop x"}}}},
       {},
       {live}},
      {"a reused process id is not the process",
       {{live, "1", sock, {{"F8", "nop tumblewick-1-0"}}}},
       {"unbindsym --no-repeat F8"},
       {}},
      {"a sway that is gone takes its bindings with it",
       {{dead, "1", other, {{"F9", "nop tumblewick-1-0"}}}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(records());
    for (const BindingRecord& record : c.records)
      platform::wlroots::write_binding_record(records().string(), record);
    FakeSway sway(folder(), Answer::well);
    auto started = start_listening(sway.path(), {Hotkey{KeyCombination("F6"), [] {}}});
    ASSERT_TRUE(started);
    ASSERT_NE(started->listener, nullptr) << started->error;
    std::vector<std::string> expected = c.commands;
    expected.push_back("bindsym --no-repeat F6 nop tumblewick-" + std::to_string(::getpid()) +
                       "-0");
    EXPECT_EQ(sway.commands(), expected);
    started->listener.reset();
    std::vector<int> left;
    for (const auto& record : platform::wlroots::read_binding_records(records().string()))
      left.push_back(record.pid);
    EXPECT_EQ(left, c.left);
    fs::remove(sway.path());
  }
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
}

// A listener that ends hands its key back to a live process that bound the
// same key before it (a window, under a command-line run's stop key).
TEST_F(SwaySocket, AnEndingListenerHandsItsKeyBackToALiveOne) {
  const pid_t live = ::fork();
  if (live == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_TRUE(
      test::eventually([&] { return !platform::wlroots::process_start_time(live).empty(); }));
  FakeSway sway(folder(), Answer::well);
  platform::wlroots::write_binding_record(records().string(),
                                          {live,
                                           platform::wlroots::process_start_time(live),
                                           sway.path().string(),
                                           {{"F9", "nop tumblewick-7-1"}}});
  auto started = start_listening(sway.path(), {Hotkey{KeyCombination("F9"), [] {}}});
  ASSERT_TRUE(started);
  ASSERT_NE(started->listener, nullptr) << started->error;
  started->listener.reset();
  EXPECT_EQ(sway.commands().back(), "bindsym --no-repeat F9 nop tumblewick-7-1");
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
}

}  // namespace
