#include "playback/click_performer.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "steps/number_text.h"
#include "steps/step_list.h"

namespace playback {
namespace {

constexpr double PAUSE = 0.1;  // after every injected operation

using platform::ModifierKey;

// The members the performer needs, copied under the lock so that injecting
// and pausing happen without it.
struct StepCopy {
  bool is_area = false;
  std::optional<steps::Value> area, x, y;
  std::string action;
};

StepCopy copy_step(const steps::StepPtr& step) {
  StepCopy copy;
  steps::with_list([&](steps::StepList&) {
    copy.is_area = steps::is_area_step(*step);
    auto take = [&](std::string_view name) -> std::optional<steps::Value> {
      if (const steps::Value* v = step->find(name)) return *v;
      return std::nullopt;
    };
    if (copy.is_area) {
      copy.area = take("area");
    } else {
      copy.x = take("x");
      copy.y = take("y");
    }
    copy.action = steps::action_of(*step);
  });
  return copy;
}

std::int64_t whole(const steps::Value* value, const std::string& what) {
  if (!value) throw StepError("the step has no " + what);
  if (value->is_int()) return value->as_int();
  if (value->is_big_int())
    throw StepError("the step's " + what + " is out of range (" + steps::value_text(*value) + ")");
  throw StepError("the step's " + what + " is not a whole number (" + steps::value_text(*value) + ")");
}

const steps::Value* corner(const std::optional<steps::Value>& area, std::string_view name) {
  if (!area || !area->is_object()) return nullptr;
  return area->as_object().find(name);
}

int screen_coordinate(std::int64_t value, const char* axis) {
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw StepError(std::string("the ") + axis + " coordinate " + steps::whole_number_text(value) +
                    " is off any screen");
  return static_cast<int>(value);
}

// Each pause sleeps to a deadline counted from the start of the sequence, so
// the overrun of one sleep does not lengthen the next.
struct Pacer {
  platform::Clock& clock;
  double start;
  int pauses = 0;
  void pause() { clock.sleep_until(start + ++pauses * PAUSE); }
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

void perform_click(const steps::StepPtr& step) {
  const StepCopy copy = copy_step(step);

  std::int64_t x = 0;
  std::int64_t y = 0;
  if (copy.is_area) {
    const std::int64_t x0 = whole(corner(copy.area, "x0"), "area x0");
    const std::int64_t y0 = whole(corner(copy.area, "y0"), "area y0");
    const std::int64_t x1 = whole(corner(copy.area, "x1"), "area x1");
    const std::int64_t y1 = whole(corner(copy.area, "y1"), "area y1");
    // Both checked before any draw: a reversed range has nothing to draw from.
    if (x0 > x1)
      throw StepError("the step's area has x0 " + steps::whole_number_text(x0) + " greater than x1 " +
                      steps::whole_number_text(x1));
    if (y0 > y1)
      throw StepError("the step's area has y0 " + steps::whole_number_text(y0) + " greater than y1 " +
                      steps::whole_number_text(y1));
    x = platform::random().randint(x0, x1);
    y = platform::random().randint(y0, y1);
  } else {
    x = whole(copy.x ? &*copy.x : nullptr, "x");
    y = whole(copy.y ? &*copy.y : nullptr, "y");
  }

  const steps::Action* action = steps::find_action(copy.action);

  if (platform::window().deviation_var()) {
    x = with_deviation(x);
    y = with_deviation(y);
  }
  if (!action) return;  // an action of none of the seven: nothing, and no pause
  const int px = screen_coordinate(x, "x");
  const int py = screen_coordinate(y, "y");

  auto& injector = platform::input().injector();
  Pacer pacer{platform::clock(), platform::clock().now()};
  std::optional<HeldKey> key;
  if (action->modifier) {
    key.emplace(injector, *action->modifier);
    pacer.pause();
  }
  for (int click = 0; click < action->clicks; ++click) {
    if (click > 0) pacer.pause();  // a double click waits twice between its clicks
    injector.click(px, py, action->button);
    pacer.pause();
  }
  if (key) {
    key->release();
    pacer.pause();
  }
}

}  // namespace playback
