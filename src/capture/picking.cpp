#include "capture/picking.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/services.h"
#include "steps/activity.h"
#include "steps/number_text.h"
#include "steps/script_file.h"
#include "steps/step_list.h"
#include "steps/texts.h"

namespace capture {

namespace {

using platform::Listen;
using platform::MouseButton;

struct Point {
  int x = 0;
  int y = 0;
};

// Written only by the area pick's listener callbacks; the worker reads it
// after the listener has ended.
struct DragState {
  std::optional<Point> start;
  std::optional<Point> end;
  std::optional<int> rect_id;
};

std::atomic<int> workers_running{0};

// How a pick can be called off from outside its listener's callbacks: Escape
// on the overlay or the hint, on the UI thread. The listener is made on the
// worker's thread, so a cancel may come before it exists; it is then stopped
// as soon as it does.
class PickCancel {
public:
  void cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (listener_) listener_->stop();
  }
  void cancel_from_callback() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  bool cancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }
  // Returns false when the pick was cancelled before its listener was live.
  bool attach(platform::Listener* listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener;
    return !cancelled_;
  }

private:
  std::mutex mutex_;
  platform::Listener* listener_ = nullptr;
  bool cancelled_ = false;
};

constexpr const char* cancelled_text = QT_TRANSLATE_NOOP("Picking", "Pick cancelled.");

// Counted up by the handler that starts a worker, down as the worker's very
// last act.
struct CountedOut {
  ~CountedOut() { --workers_running; }
};

// The picks refuse to start while a recording or a playback runs, and then
// change nothing at all.
bool refused_as_busy() {
  if (!steps::is_recording && !steps::is_playing) return false;
  platform::window().show_warning(steps::translated("Picking", "Busy"),
                                  steps::translated("Picking", "Stop recording/playback first."));
  return true;
}

// Floor division: a centre left of or above the main screen rounds down, so
// -5 and 0 give -3, not -2.
std::int64_t half_rounded_down(std::int64_t sum) {
  const std::int64_t half = sum / 2;
  return (sum % 2 != 0 && sum < 0) ? half - 1 : half;
}

// A pick always adds a left click after half a second; the user changes
// either later in the edit dialog.
steps::StepPtr picked_step(std::int64_t x, std::int64_t y) {
  auto step = std::make_shared<steps::ClickStep>();
  step->set("x", x);
  step->set("y", y);
  step->set("button", platform::button_text(platform::left_button));
  step->set("action_type", "Left Click");
  step->set("delay_before_this_click", 0.5);
  return step;
}

// Runs the listener until a callback ends it. A listener that cannot start
// ends at once: the caller then finds no press and adds nothing.
void listen_until_done(platform::MouseHandlers handlers, PickCancel& cancel) {
  try {
    // Where no listener sees the clicks (native Wayland), the overlay does.
    auto listener = platform::input().wayland_native()
                        ? platform::window().listen_on_overlay(std::move(handlers))
                        : platform::input().listen_mouse(std::move(handlers));
    if (cancel.attach(listener.get())) listener->join();
    cancel.attach(nullptr);
  } catch (const platform::InputError&) {
  }
}

// Escape on the overlay or the hint calls the pick off.
void show_hint(const std::string& text, const std::shared_ptr<PickCancel>& cancel) {
  platform::window().show_pick_hint(text, [cancel] { cancel->cancel(); });
}

void add_step(steps::StepPtr step) {
  steps::append_step(std::move(step));
  platform::ui().call(steps::refresh_step_list);
  steps::save_working_script();
}

}  // namespace

void add_click_at_pointer_clicked() {
  // x and y are kept for the file's shape; such a step never reads them.
  auto step = std::make_shared<steps::ClickStep>();
  step->set("x", std::int64_t{0});
  step->set("y", std::int64_t{0});
  step->set("button", platform::button_text(platform::left_button));
  step->set("action_type", "Left Click");
  step->set("delay_before_this_click", 0.1);
  step->set("at_pointer", true);
  steps::append_step(std::move(step));
  steps::refresh_step_list();
  steps::save_working_script();
  platform::window().set_status(steps::translated("Picking", "Added click at the pointer."));
}

namespace {

// What a pick is for: a step of the list (the window's pick buttons), or a
// point or area handed to someone else (the Clicker page).
using PointUse = std::function<void(Point)>;
using AreaUse = std::function<void(Point, Point)>;

void pick_worker(std::shared_ptr<PickCancel> cancel, PointUse use, bool for_step) {
  CountedOut counted;
  auto captured = std::make_shared<std::optional<Point>>();
  listen_until_done({[captured, cancel](int x, int y, MouseButton button, bool pressed, double) {
                       // The release of the press on pick_button itself can
                       // come first; only a press picks.
                       if (!pressed) return Listen::go_on;
                       if (button == platform::right_button) {
                         cancel->cancel_from_callback();
                         return Listen::stop;
                       }
                       *captured = Point{x, y};
                       return Listen::stop;
                     },
                     {}},
                    *cancel);
  auto& window = platform::window();
  window.close_pick_hint();
  if (platform::input().wayland_native()) window.close_overlay();
  if (cancel->cancelled()) {
    window.set_status(steps::translated("Picking", cancelled_text));
  } else if (*captured) {
    use(**captured);
  }
  if (for_step) window.set_pick_button_enabled(true);
}

void add_picked_point(Point point) {
  add_step(picked_step(point.x, point.y));
  platform::window().set_status(
      steps::filled(steps::translated("Picking", "Added click at (%1, %2)."),
                    {steps::whole_number_text(point.x), steps::whole_number_text(point.y)}));
}

// Corners in order, both included.
void add_picked_area(Point a, Point b) {
  const std::int64_t x0 = a.x;
  const std::int64_t y0 = a.y;
  const std::int64_t x1 = b.x;
  const std::int64_t y1 = b.y;
  auto step = picked_step(half_rounded_down(x0 + x1), half_rounded_down(y0 + y1));
  steps::Object area;
  area.set("x0", x0);
  area.set("y0", y0);
  area.set("x1", x1);
  area.set("y1", y1);
  step->set("area", std::move(area));
  add_step(std::move(step));
  platform::window().set_status(steps::translated("Picking", "Added random-area click."));
}

void worker(std::shared_ptr<DragState> drag_state, std::shared_ptr<PickCancel> cancel, AreaUse use,
            bool for_step) {
  CountedOut counted;
  listen_until_done({[drag_state, cancel](int x, int y, MouseButton button, bool pressed, double) {
                       if (pressed && button == platform::right_button) {
                         cancel->cancel_from_callback();
                         return Listen::stop;
                       }
                       if (pressed) {
                         // A second press before any release starts a new rubber band; the
                         // first stays drawn until the overlay closes.
                         drag_state->start = Point{x, y};
                         drag_state->rect_id = platform::window().overlay_add_rect(x, y);
                         return Listen::go_on;
                       }
                       drag_state->end = Point{x, y};
                       return Listen::stop;
                     },
                     [drag_state](int x, int y) {
                       if (drag_state->start && drag_state->rect_id) {
                         platform::window().overlay_move_rect(*drag_state->rect_id,
                                                              drag_state->start->x,
                                                              drag_state->start->y, x, y);
                       }
                       return Listen::go_on;
                     }},
                    *cancel);
  auto& window = platform::window();
  window.close_pick_hint();
  window.close_overlay();

  // A release before any press (a button held down from before the pick)
  // or a listener that ended on its own: nothing to add.
  const bool dragged = drag_state->start && drag_state->end;
  if (cancel->cancelled()) {
    window.set_status(steps::translated("Picking", cancelled_text));
  } else if (dragged && drag_state->start->x == drag_state->end->x &&
             drag_state->start->y == drag_state->end->y) {
    // A click without a drag would make an "area" of one pixel.
    window.set_status(steps::translated("Picking", "An area needs a drag."));
  } else if (dragged) {
    const Point a = *drag_state->start;
    const Point b = *drag_state->end;
    use(Point{std::min(a.x, b.x), std::min(a.y, b.y)},
        Point{std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  if (for_step) window.set_pick_area_button_enabled(true);
}

void start_point_pick(PointUse use, bool for_step) {
  auto& window = platform::window();
  window.set_status(steps::translated("Picking", "Click anywhere on screen to add that spot..."));
  if (for_step) window.set_pick_button_enabled(false);
  if (platform::input().wayland_native()) window.open_overlay();
  auto cancel = std::make_shared<PickCancel>();
  show_hint(steps::translated("Picking", "Click the point to add. Esc cancels."), cancel);
  ++workers_running;
  std::thread(pick_worker, std::move(cancel), std::move(use), for_step).detach();
}

void start_area_pick(AreaUse use, bool for_step) {
  auto& window = platform::window();
  window.set_status(
      steps::translated("Picking", "Click and drag to select an area, then release..."));
  if (for_step) window.set_pick_area_button_enabled(false);
  window.open_overlay();
  auto cancel = std::make_shared<PickCancel>();
  show_hint(steps::translated("Picking", "Drag the area to click in. Esc cancels."), cancel);
  auto drag_state = std::make_shared<DragState>();
  ++workers_running;
  std::thread(worker, std::move(drag_state), std::move(cancel), std::move(use), for_step).detach();
}

}  // namespace

void pick_location_clicked() {
  if (refused_as_busy()) return;
  start_point_pick(add_picked_point, true);
}

void pick_area_clicked() {
  if (refused_as_busy()) return;
  start_area_pick(add_picked_area, true);
}

bool pick_point_for(std::function<void(platform::ScreenPoint)> picked) {
  if (refused_as_busy()) return false;
  start_point_pick([picked = std::move(picked)](Point p) { picked({p.x, p.y}); }, false);
  return true;
}

bool pick_area_for(std::function<void(platform::ScreenRect)> picked) {
  if (refused_as_busy()) return false;
  start_area_pick(
      [picked = std::move(picked)](Point a, Point b) {
        picked({a.x, a.y, b.x - a.x + 1, b.y - a.y + 1});
      },
      false);
  return true;
}

int pick_workers_running() { return workers_running; }

}  // namespace capture
