#pragma once
// A UI thread without a GUI toolkit: one thread that carries out posted
// operations in order. The command line (no window) and the logic tests use it
// in place of the Qt event loop.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/ui.h"

namespace platform {

class ThreadUi final : public Ui {
public:
  ThreadUi();
  ~ThreadUi() override;  // carries out what is queued, then ends the thread
  ThreadUi(const ThreadUi&) = delete;
  ThreadUi& operator=(const ThreadUi&) = delete;

  bool on_ui_thread() const override;
  bool ready() const override { return true; }
  void call(std::function<void()> op) override;
  void post(std::function<void()> op) override;

  // Waits until every operation posted so far has been carried out.
  void drain();

private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace platform
