#include "playback/click_performer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <locale>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"
#include "playback/held_button.h"
#include "steps/activity.h"
#include "steps/number_text.h"

namespace playback {
namespace {

using platform::ModifierKey;

// Farther than this from where the performer last put the pointer, and the
// user has taken the mouse.
constexpr std::int64_t HAND_DISTANCE = 20;

struct PointerMemory {
  std::mutex mutex;
  std::optional<platform::ScreenPoint> last;
};
PointerMemory& pointer_memory() {
  static auto* memory = new PointerMemory;  // the detached worker may outlive exit handlers
  return *memory;
}

std::atomic<bool> watch_hand{false};
std::atomic<double> pause{DEFAULT_PAUSE};
std::atomic<double> speed{DEFAULT_SPEED};

void remember_pointer(int x, int y) {
  auto& memory = pointer_memory();
  std::lock_guard lock(memory.mutex);
  memory.last = platform::ScreenPoint{x, y};
}

std::optional<platform::ScreenPoint> last_put() {
  auto& memory = pointer_memory();
  std::lock_guard lock(memory.mutex);
  return memory.last;
}

// Runs before each injected operation while the option is on.
void check_hand(platform::Injector& injector) {
  if (!watch_hand) return;
  const std::optional<platform::ScreenPoint> last = last_put();
  if (!last) return;  // nothing put there yet in this playback
  const auto now = injector.pointer_position();
  if (!now) return;
  const std::int64_t dx = std::int64_t{now->x} - last->x;
  const std::int64_t dy = std::int64_t{now->y} - last->y;
  if (dx * dx + dy * dy > HAND_DISTANCE * HAND_DISTANCE) throw HandOnMouse();
}

// Each pause sleeps to a deadline counted from the start of the sequence, so
// the overrun of one sleep does not lengthen the next.
// The last pause of a sequence ends early at a stop request; the pauses inside
// it do not, so a sequence is never cut in two.
struct Pacer {
  platform::Clock& clock;
  double start;
  double length = pause_seconds();
  // Only a stop that comes while the sequence runs is a stop request to it.
  bool playing = steps::is_playing;
  int pauses = 0;
  void pause() {
    ++pauses;
    if (length > 0.0) clock.sleep_until(start + pauses * length);
  }
  // Waits `seconds` from now, ended early by a stop request; the pauses after
  // it count from its end. Returns false when a stop ended it.
  bool wait(double seconds) {
    bool stopped = false;
    if (seconds > 0.0) {
      const double deadline = clock.now() + seconds;
      if (playing)
        stopped = clock.wait_until(deadline, [] { return !steps::is_playing; });
      else
        clock.sleep_until(deadline);
    }
    start = clock.now();
    pauses = 0;
    return !stopped;
  }
  void last_pause() {
    ++pauses;
    if (!(length > 0.0)) return;
    if (playing)
      clock.wait_until(start + pauses * length, [] { return !steps::is_playing; });
    else
      clock.sleep_until(start + pauses * length);
  }
};

// A modifier pressed by the sequence. Released on every way out, so a failed
// click cannot leave Shift held down for the rest of the session.
class HeldKey {
public:
  HeldKey(platform::Injector& injector, ModifierKey key) : injector_(injector), key_(key) {
    injector_.key_down(key_);
  }
  ~HeldKey() {
    if (!held_) return;
    try {
      injector_.key_up(key_);
    } catch (...) {
      // Already leaving on a failure; release_held_keys at the end of the
      // playback tries once more.
    }
  }
  void release() {
    injector_.key_up(key_);
    held_ = false;
  }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

private:
  platform::Injector& injector_;
  ModifierKey key_;
  bool held_ = true;
};

// A drag glides to its end in this many moves, spread over one pause:
// applications often take a single jump for no motion at all, and some start
// a drag only after a few motion events.
constexpr int DRAG_MOVES = 10;

std::int64_t with_deviation(std::int64_t value) {
  const int deviation = get_deviation();
  // A coordinate this far out fails the screen range test anyway; the test
  // only keeps the sum from overflowing.
  if (value > std::numeric_limits<std::int64_t>::max() - 5 ||
      value < std::numeric_limits<std::int64_t>::min() + 5)
    return value;
  return value + deviation;
}

}  // namespace

int get_deviation() {
  auto& random = platform::random();
  const auto magnitude = random.randint(1, 5);
  return static_cast<int>(magnitude) * random.sign();
}

HandOnMouse::HandOnMouse() : std::runtime_error(HAND_STATUS) {}

void set_stop_on_mouse_move(bool on) { watch_hand = on; }
bool stop_on_mouse_move() { return watch_hand; }

void forget_pointer() {
  auto& memory = pointer_memory();
  std::lock_guard lock(memory.mutex);
  memory.last.reset();
}

bool watching_hand() { return watch_hand && last_put(); }

void check_hand() { check_hand(platform::input().injector()); }

void set_pause(double seconds) { pause = seconds; }
double pause_seconds() { return pause; }

std::optional<double> parse_pause(std::string_view text) {
  const auto seconds = steps::parse_decimal_number(text);
  if (!seconds || !(*seconds >= 0.0 && *seconds <= 1.0)) return std::nullopt;
  return *seconds;
}

void set_speed(double factor) { speed = factor; }
double speed_factor() { return speed; }

std::optional<double> parse_speed(std::string_view text) {
  const auto factor = steps::parse_decimal_number(text);
  if (!factor || !(*factor >= SLOWEST_SPEED && *factor <= FASTEST_SPEED)) return std::nullopt;
  return *factor;
}

std::string speed_text(double factor) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::setprecision(3) << factor;
  return text.str();
}

void perform_click(const steps::StepPtr& step) {
  const StepCopy copy = copy_step(step);
  const bool here = at_pointer_of(copy);
  const steps::Action* action = copy.row;
  // Keys and text go to the focus: such a step has no point, draws nothing
  // and never moves the pointer.
  const bool pointed = !action || steps::uses_point(*action);
  const StepTarget target = here || !pointed ? StepTarget{} : target_of(copy);

  std::int64_t x = target.x0;
  std::int64_t y = target.y0;
  if (target.is_area) {
    x = platform::random().randint(target.x0, target.x1);
    y = platform::random().randint(target.y0, target.y1);
  }

  std::int64_t dx = 0, dy = 0;
  if (pointed && !here && platform::window().deviation_var()) {
    dx = with_deviation(x) - x;
    dy = with_deviation(y) - y;
    x += dx;
    y += dy;
  }
  if (!action) return;  // an action of none of the table's: nothing, and no pause
  const ActionMembers members = action_members(copy, *action);

  // A point off every monitor would be clamped to the edge by the display
  // server and clicked there: refused before anything is injected.
  auto& injector = platform::input().injector();
  std::vector<platform::ScreenRect> monitors;
  if ((pointed && !here) || members.has_to) monitors = injector.screen_layout();
  if (pointed && !here) {
    if (auto reason = off_screen_reason(target, monitors)) throw StepError(*reason);
    if (!on_screen(x, y, monitors))
      throw StepError(*off_screen_reason(StepTarget{false, x, y, x, y}, monitors));
  }
  if (auto reason = drag_end_reason(members, monitors)) throw StepError(*reason);
  const int px = static_cast<int>(x);
  const int py = static_cast<int>(y);

  Pacer pacer{platform::clock(), platform::clock().now()};
  const double factor = speed_factor();
  // The pointer is put at the step's point, or left where it is.
  const auto go_to_point = [&] {
    check_hand(injector);
    if (here) {
      // The pointer is the user's now: a later move of it is no hand on the mouse.
      forget_pointer();
      return;
    }
    injector.move_pointer(px, py);
    remember_pointer(px, py);
    pacer.pause();
  };

  switch (action->kind) {
    case steps::ActionKind::key:
      check_hand(injector);
      injector.press_keys(members.keys);
      pacer.last_pause();
      return;
    case steps::ActionKind::type:
      check_hand(injector);
      // A long text ends at a stop request as a wait does.
      injector.stop_typing_when(
          pacer.playing ? std::function<bool()>([] { return !steps::is_playing; }) : nullptr);
      injector.type_text(members.text);
      pacer.last_pause();
      return;
    case steps::ActionKind::scroll:
      go_to_point();
      check_hand(injector);
      injector.scroll(action->direction, members.amount);
      pacer.last_pause();
      return;
    case steps::ActionKind::click:
    case steps::ActionKind::drag: break;
  }

  std::optional<HeldKey> key;
  if (action->modifier) {
    check_hand(injector);
    key.emplace(injector, *action->modifier);
    pacer.pause();
  }
  if (action->kind == steps::ActionKind::drag) {
    // Where the glide starts: the step's point, or the pointer where the
    // backend can tell (else the drag jumps to its end in one move).
    std::optional<platform::ScreenPoint> from = here ? injector.pointer_position()
                                                     : platform::ScreenPoint{px, py};
    const int tx = static_cast<int>(members.to_x + dx);
    const int ty = static_cast<int>(members.to_y + dy);
    go_to_point();
    check_hand(injector);
    HeldButton button(injector, action->button);
    // A stop during the hold or the glide ends it at once: the pointer jumps
    // to the end and lets go there, so whatever is dragged lands where the
    // step meant it to, never somewhere on the way.
    bool going = pacer.wait(members.hold > 0.0 ? members.hold / factor : pacer.length);
    const double glide = pacer.length / factor;
    for (int move = 1; move <= DRAG_MOVES; ++move) {
      const bool last = move == DRAG_MOVES || !going || !from;
      int mx = tx, my = ty;
      if (!last) {
        mx = static_cast<int>(from->x + (std::int64_t{tx} - from->x) * move / DRAG_MOVES);
        my = static_cast<int>(from->y + (std::int64_t{ty} - from->y) * move / DRAG_MOVES);
      }
      check_hand(injector);
      injector.move_pointer(mx, my);
      remember_pointer(mx, my);
      if (last) break;
      going = pacer.wait(glide / DRAG_MOVES);
    }
    if (here) forget_pointer();
    if (going) pacer.pause();
    check_hand(injector);
    button.release();
    if (key) pacer.pause();
  } else if (members.hold > 0.0) {
    go_to_point();
    check_hand(injector);
    HeldButton button(injector, action->button);
    pacer.wait(members.hold / factor);
    check_hand(injector);
    button.release();
    if (key) pacer.pause();
  } else {
    for (int click = 0; click < action->clicks; ++click) {
      if (click > 0) pacer.pause();  // a double click waits twice between its clicks
      check_hand(injector);
      if (here) {
        injector.click_at_pointer(action->button);
        // The pointer is the user's now: a later move of it is no hand on the mouse.
        forget_pointer();
      } else {
        injector.click(px, py, action->button);
        remember_pointer(px, py);
      }
      if (key || click + 1 < action->clicks) pacer.pause();
    }
  }
  if (key) {
    check_hand(injector);
    key->release();
  }
  pacer.last_pause();
}

}  // namespace playback
