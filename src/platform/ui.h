#pragma once
// Posting work to the UI thread.
//
// The UI thread owns every widget. Any other thread hands it an operation and
// waits until the operation has been carried out; operations run in the order
// in which they were posted. On the UI thread itself an operation runs at once,
// so a handler that calls a widget operation never waits for itself.

#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

class Ui {
public:
  virtual ~Ui() = default;

  // True on the thread that runs the event loop.
  virtual bool on_ui_thread() const = 0;

  // True once the event loop runs and the window exists. Before that, input
  // that would reach a widget (a hotkey, say) is dropped.
  virtual bool ready() const = 0;

  // Runs `op` on the UI thread and returns once it has run. Runs it directly
  // when called on the UI thread.
  virtual void call(std::function<void()> op) = 0;

  // Queues `op` for the UI thread and returns at once. Used only where the
  // caller must not wait (a warning box raised from the hotkey thread).
  virtual void post(std::function<void()> op) = 0;

  // Long work that must not freeze the window (reading a large script):
  // runs `work` on a thread of its own and returns once it has ended. Called
  // on the UI thread of a window, the event loop runs meanwhile, with a busy
  // cursor, and `tick` runs there every TICK_MS until the work ends. Returns
  // false when the event loop was told to end first: the work then finishes
  // with nobody waiting, so it must own everything it touches. Without a
  // window the work runs on the caller's thread.
  static constexpr int TICK_MS = 100;
  virtual bool run_aside(std::function<void()> work, std::function<void()> tick) {
    (void)tick;
    work();
    return true;
  }

  // A read: runs `op` on the UI thread and hands back its value.
  template <class F>
  auto read(F&& op) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
      call(std::function<void()>(std::forward<F>(op)));
    } else {
      R result{};
      call([&] { result = op(); });
      return result;
    }
  }
};

}  // namespace platform
