#pragma once
// A listener on the RECORD extension: core device events of every client,
// observed without being taken from anyone.
//
// Two private connections: RECORD replies stream on the data connection, which
// the listener's thread polls together with a wake-up descriptor; the context
// is created, disabled and freed on the control connection. Disabling on the
// data connection itself can hang on a quiet display.

#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "platform/input.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_keys.h"

namespace platform::x11 {

// The fields of a recorded core device event that the program looks at.
struct DeviceEvent {
  int type = 0;         // KeyPress, KeyRelease, ButtonPress, ButtonRelease or MotionNotify
  unsigned detail = 0;  // keycode or button number
  int x = 0;            // root coordinates
  int y = 0;
  std::uint32_t time = 0;  // server milliseconds
};

// Called on the listener's thread, one event at a time.
using DeviceEventSink = std::function<Listen(const DeviceEvent& event, const KeyTable& keys)>;

// Owns a file descriptor.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();
  int get() const { return fd_; }

private:
  int fd_;
};

// A record context, disabled and freed on its control connection.
class RecordContext {
public:
  RecordContext() = default;
  RecordContext(const RecordContext&) = delete;
  RecordContext& operator=(const RecordContext&) = delete;
  ~RecordContext() { reset(); }
  XRecordContext get() const { return id_; }
  void reset() noexcept;
  void adopt(Display* control, XRecordContext id) {
    reset();
    control_ = control;
    id_ = id;
  }

private:
  Display* control_ = nullptr;
  XRecordContext id_ = 0;
};

class RecordListener final : public Listener {
public:
  // Records core device events of the types first_type to last_type (a range
  // of KeyPress..MotionNotify). Returns once the server delivers them, or
  // throws InputError naming the call that failed.
  RecordListener(int first_type, int last_type, DeviceEventSink sink);
  ~RecordListener() override;
  void stop() override;
  void join() override;

private:
  static void on_data(XPointer closure, XRecordInterceptData* data);
  void run();
  void close_connections() noexcept;

  DeviceEventSink sink_;
  KeyTable keys_{};
  std::atomic<bool> stop_requested_{false};
  bool started_ = false;  // StartOfData seen; touched by one thread at a time
  bool ended_ = false;    // EndOfData seen
  std::vector<DeviceEvent> pending_;
  FileDescriptor wake_;
  DisplayPtr control_;
  DisplayPtr data_;
  RecordContext context_;  // declared last: disabled before the connections close
  std::thread thread_;
};

}  // namespace platform::x11
