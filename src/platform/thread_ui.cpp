/*
 * Runs operations one at a time on its own thread, from a queue guarded by mutex_. call() posts a
 * task and blocks on its future, while the destructor sets ending_ and joins once run() has
 * emptied the queue.
 */
#include "platform/thread_ui.h"

#include <future>

namespace platform {

ThreadUi::ThreadUi() : thread_([this] { run(); }) {}

ThreadUi::~ThreadUi() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool ThreadUi::on_ui_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

void ThreadUi::call(std::function<void()> op) {
  if (on_ui_thread()) {
    op();
    return;
  }
  std::packaged_task<void()> task(std::move(op));
  auto done = task.get_future();
  // A packaged_task cannot be copied into a std::function, so the lambda refers to it.
  post([&task] { task(); });
  done.get();  // rethrows what the operation threw
}

void ThreadUi::post(std::function<void()> op) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(op));
  }
  wake_.notify_all();
}

void ThreadUi::drain() {
  call([] {});
}

void ThreadUi::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;  // ending, and nothing left to carry out
    auto op = std::move(queue_.front());
    queue_.pop_front();
    // Released so that the operation can itself post without deadlock.
    lock.unlock();
    op();
    lock.lock();
  }
}

}  // namespace platform
