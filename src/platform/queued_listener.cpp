/*
 * Carries pointer events from the threads that push them to one thread that runs the handlers. The
 * feed, the listener and the thread share ownership of the Queue, so a late push still finds a
 * live object. Both stop() and a handler's Listen::stop set ended_, which makes the thread's next
 * take() return nothing and its loop finish.
 */
#include "platform/queued_listener.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/services.h"

namespace platform {
namespace {

class Queue final : public PointerFeed {
public:
  void push(const PointerEvent& event) override {
    // Read before locking, so that waiting for the mutex does not shift the event's time.
    const double taken_in = now();
    {
      std::lock_guard lock(mutex_);
      if (ended_) return;
      events_.push_back(event);
      events_.back().time = taken_in;
    }
    wake_.notify_one();
  }
  void end() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    wake_.notify_one();
  }
  // The next event; nothing once ended.
  std::optional<PointerEvent> take() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return ended_ || !events_.empty(); });
    // Tested ahead of the queue: events still waiting when the end comes are dropped, not
    // delivered.
    if (ended_) return std::nullopt;
    PointerEvent event = events_.front();
    events_.pop_front();
    return event;
  }

private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<PointerEvent> events_;
  bool ended_ = false;
};

class ThreadListener final : public Listener {
public:
  ThreadListener(std::shared_ptr<Queue> queue, MouseHandlers handlers)
      : queue_(std::move(queue)), thread_([queue = queue_, h = std::move(handlers)] {
          while (auto event = queue->take()) {
            Listen answer = Listen::go_on;
            if (event->kind == PointerEvent::move) {
              if (h.on_move) answer = h.on_move(event->x, event->y);
            } else if (h.on_click) {
              answer = h.on_click(event->x, event->y, event->button,
                                  event->kind == PointerEvent::press, event->time);
            }
            // Ending the queue, rather than just leaving the loop, also keeps later pushes from
            // piling up unread.
            if (answer == Listen::stop) queue->end();
          }
        }) {}
  ~ThreadListener() override {
    stop();
    join();
  }
  void stop() override { queue_->end(); }
  void join() override {
    // The destructor joins again after an explicit join, hence the test.
    if (thread_.joinable()) thread_.join();
  }

private:
  // Declared before thread_, whose initialiser copies it.
  std::shared_ptr<Queue> queue_;
  std::thread thread_;
};

}  // namespace

QueuedListener make_queued_listener(MouseHandlers handlers) {
  auto queue = std::make_shared<Queue>();
  QueuedListener result;
  result.feed = queue;
  result.listener = std::make_unique<ThreadListener>(queue, std::move(handlers));
  return result;
}

}  // namespace platform
