// The listener fed by hand (the pick overlay's): events pushed from another
// thread reach the handlers in order on the listener's own thread, and
// nothing reaches them once a handler has answered stop.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/queued_listener.h"
#include "support/poll.h"

namespace {

using platform::Listen;
using platform::PointerEvent;

TEST(QueuedListener, EventsArriveInOrderOnTheListenersThreadUntilAHandlerStops) {
  std::mutex mutex;
  std::vector<std::string> seen;
  std::thread::id handler_thread;
  auto note = [&](std::string what) {
    std::lock_guard lock(mutex);
    seen.push_back(std::move(what));
    handler_thread = std::this_thread::get_id();
  };
  auto queued = platform::make_queued_listener(
      {[&](int x, int y, platform::MouseButton b, bool pressed, double) {
         note((pressed ? "press " : "release ") + std::to_string(x) + "," + std::to_string(y) +
              " " + std::to_string(b.number));
         return pressed ? Listen::go_on : Listen::stop;
       },
       [&](int x, int y) {
         note("move " + std::to_string(x) + "," + std::to_string(y));
         return Listen::go_on;
       }});
  std::thread feeder([feed = queued.feed] {
    feed->push({PointerEvent::press, 1, 2, platform::right_button});
    feed->push({PointerEvent::move, -3, 4});
    feed->push({PointerEvent::release, 5, 6, platform::left_button});
    feed->push({PointerEvent::press, 7, 8});  // after the stop: never seen
  });
  feeder.join();
  queued.listener->join();  // ends of the handler's stop
  std::lock_guard lock(mutex);
  EXPECT_EQ(seen, (std::vector<std::string>{"press 1,2 3", "move -3,4", "release 5,6 1"}));
  EXPECT_NE(handler_thread, std::this_thread::get_id());
}

TEST(QueuedListener, StopFromOutsideEndsAWaitingListenerAndLaterPushesAreDropped) {
  int calls = 0;
  auto queued = platform::make_queued_listener({[&](int, int, platform::MouseButton, bool, double) {
                                                  ++calls;
                                                  return Listen::go_on;
                                                },
                                                {}});
  queued.feed->push({PointerEvent::move, 1, 1});  // no motion handler: skipped
  queued.listener->stop();
  queued.listener->join();
  queued.feed->push({PointerEvent::press, 1, 1});
  queued.listener.reset();
  EXPECT_EQ(calls, 0);
}

}  // namespace
