#pragma once
// The UI thread of the Qt event loop.

#include <atomic>

#include "platform/ui.h"

namespace platform {

class QtUi final : public Ui {
public:
  // Call on the thread that will run the event loop, after QApplication exists.
  QtUi();
  bool on_ui_thread() const override;
  bool ready() const override { return ready_.load(); }
  void call(std::function<void()> op) override;
  void post(std::function<void()> op) override;
  bool run_aside(std::function<void()> work, std::function<void()> tick) override;
  // Set once the window is shown and the event loop has started.
  void set_ready() { ready_.store(true); }

private:
  std::atomic<bool> ready_{false};
};

}  // namespace platform
