#pragma once
// A listener fed by hand: pointer events pushed from any thread (the UI
// thread, for the pick overlay) reach the handlers on the listener's own
// thread, one call at a time and in order, as a global listener's would.

#include <memory>

#include "platform/input.h"

namespace platform {

struct PointerEvent {
  enum Kind { press, release, move } kind = press;
  int x = 0;
  int y = 0;
  MouseButton button = left_button;
  double time = 0;  // set by the feed as it takes the event in
};

// Where events go in; pushing after the listener has ended does nothing.
class PointerFeed {
public:
  virtual ~PointerFeed() = default;
  virtual void push(const PointerEvent& event) = 0;
};

struct QueuedListener {
  std::shared_ptr<PointerFeed> feed;
  std::unique_ptr<Listener> listener;
};
QueuedListener make_queued_listener(MouseHandlers handlers);

}  // namespace platform
