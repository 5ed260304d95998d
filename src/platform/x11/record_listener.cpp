#include "platform/x11/record_listener.h"

#include <X11/Xproto.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace platform::x11 {
namespace {

struct InterceptDataFree {
  void operator()(XRecordInterceptData* data) const { XRecordFreeData(data); }
};
using InterceptDataPtr = std::unique_ptr<XRecordInterceptData, InterceptDataFree>;

struct RangeFree {
  void operator()(XRecordRange* range) const { XFree(range); }
};
using RangePtr = std::unique_ptr<XRecordRange, RangeFree>;

constexpr auto start_timeout = std::chrono::seconds(5);

[[noreturn]] void fail(const std::string& call, const std::string& why) {
  throw InputError("Cannot listen to global input: " + call + " failed" +
                   (why.empty() ? std::string(".") : ": " + why));
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordContext::reset() noexcept {
  if (!control_ || !id_) return;
  XRecordDisableContext(control_, id_);
  XRecordFreeContext(control_, id_);
  XSync(control_, False);
  take_error(control_);  // a context already disabled by the server is no fault here
  control_ = nullptr;
  id_ = 0;
}

RecordListener::RecordListener(int first_type, int last_type, DeviceEventSink sink)
    : sink_(std::move(sink)), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wake_.get() < 0) fail("eventfd", std::strerror(errno));
  control_ = open_display();
  data_ = open_display();
  if (!control_ || !data_) fail("XOpenDisplay", "the X display cannot be reached");
  if (first_type <= KeyRelease) keys_ = read_key_table(control_.get());

  RangePtr range(XRecordAllocRange());
  if (!range) fail("XRecordAllocRange", "out of memory");
  range->device_events.first = static_cast<unsigned char>(first_type);
  range->device_events.last = static_cast<unsigned char>(last_type);
  XRecordRange* ranges[] = {range.get()};
  XRecordClientSpec clients = XRecordAllClients;
  XRecordContext id = XRecordCreateContext(control_.get(), 0, &clients, 1, ranges, 1);
  if (!id) fail("XRecordCreateContext", "");
  context_.adopt(control_.get(), id);
  // Created on one connection, enabled on the other: the server must know the
  // context before the data connection names it.
  if (auto error = sync_and_take_error(control_.get()); !error.empty())
    fail("XRecordCreateContext", error);

  if (!XRecordEnableContextAsync(data_.get(), id, on_data, reinterpret_cast<XPointer>(this)))
    fail("XRecordEnableContextAsync", "");
  XFlush(data_.get());

  // Live once the server has sent StartOfData; device events may follow it in
  // the same read, and wait in pending_ for the thread.
  const auto deadline = std::chrono::steady_clock::now() + start_timeout;
  const int data_fd = ConnectionNumber(data_.get());
  while (!started_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) fail("XRecordEnableContext", "the X server sent no data in 5 seconds");
    pollfd fd{data_fd, POLLIN, 0};
    int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) fail("poll", std::strerror(errno));
    if (ready > 0) XRecordProcessReplies(data_.get());
    if (auto error = take_error(data_.get()); !error.empty()) fail("XRecordEnableContext", error);
    if (ended_) fail("XRecordEnableContext", "the X server ended the recording at once");
  }
  thread_ = std::thread([this] { run(); });
}

RecordListener::~RecordListener() {
  stop();
  join();
}

void RecordListener::stop() {
  if (stop_requested_.exchange(true)) return;
  const std::uint64_t one = 1;
  // The thread may be asleep in poll(); an eventfd write cannot block.
  [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof one);
}

void RecordListener::join() {
  if (thread_.joinable()) thread_.join();
}

void RecordListener::on_data(XPointer closure, XRecordInterceptData* raw) {
  InterceptDataPtr data(raw);
  auto* self = reinterpret_cast<RecordListener*>(closure);
  switch (data->category) {
    case XRecordStartOfData: self->started_ = true; return;
    case XRecordEndOfData: self->ended_ = true; return;
    case XRecordFromServer: break;
    default: return;
  }
  // Events that arrive while the listener closes are dropped here; the user's
  // callbacks run outside Xlib, in run(), never from this C callback.
  if (self->stop_requested_.load(std::memory_order_relaxed)) return;
  if (data->data_len * 4 < sizeof(xEvent)) return;
  xEvent event;
  std::memcpy(&event, data->data, sizeof event);
  DeviceEvent out;
  out.type = event.u.u.type & 0x7f;
  out.detail = event.u.u.detail;
  out.x = event.u.keyButtonPointer.rootX;
  out.y = event.u.keyButtonPointer.rootY;
  out.time = event.u.keyButtonPointer.time;
  self->pending_.push_back(out);
}

void RecordListener::run() {
  const int data_fd = ConnectionNumber(data_.get());
  std::vector<DeviceEvent> batch;
  while (true) {
    batch.swap(pending_);
    for (const DeviceEvent& event : batch) {
      if (stop_requested_.load()) break;
      if (sink_(event, keys_) == Listen::stop) stop_requested_ = true;
    }
    batch.clear();
    if (stop_requested_.load() || ended_) break;
    pollfd fds[2] = {{data_fd, POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) break;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;  // the server went away
    if (fds[0].revents & POLLIN) XRecordProcessReplies(data_.get());
  }
  stop_requested_ = true;
  close_connections();
}

void RecordListener::close_connections() noexcept {
  context_.reset();
  // Replies still on their way are read and dropped while the data
  // connection closes; EndOfData ends them.
  data_.reset();
  control_.reset();
}

}  // namespace platform::x11
