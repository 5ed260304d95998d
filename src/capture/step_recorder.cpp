#include "capture/step_recorder.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "capture/recording.h"
#include "steps/step_list.h"

namespace capture {

namespace {

using platform::MouseButton;
using platform::ScrollDirection;

bool far_apart(int x0, int y0, int x1, int y1) {
  return std::hypot(double(x1) - x0, double(y1) - y0) > DRAG_PIXELS;
}

const char* scroll_action(ScrollDirection direction) {
  switch (direction) {
    case ScrollDirection::up: return "Scroll Up";
    case ScrollDirection::down: return "Scroll Down";
    case ScrollDirection::left: return "Scroll Left";
    case ScrollDirection::right: return "Scroll Right";
  }
  return "Scroll Down";
}

// "Shift Click" drags as "Shift Drag", "Left Click" as "Drag".
std::string drag_action(const std::string& click_action) {
  const auto blank = click_action.find(' ');
  const std::string prefix = click_action.substr(0, blank);
  return prefix == "Left" ? "Drag" : prefix + " Drag";
}

// Whether `step` is still the last step of the current list, as it was left:
// a load, an undo or the stop's drop may have taken it away meanwhile, or an
// edit changed it. Inside with_list.
bool is_last(const steps::StepList& list, const steps::StepPtr& step,
             const steps::ClickStep& as_made) {
  return step && !list.empty() && list.back() == step && *step == as_made;
}

bool holds(const steps::StepList& list, const steps::StepPtr& step) {
  return std::find(list.rbegin(), list.rend(), step) != list.rend();
}

}  // namespace

std::optional<std::string> detect_action_type(const ModifierState& state, MouseButton button) {
  std::string text = platform::button_text(button);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (text.find("right") != std::string::npos) return "Right Click";
  const char* click = nullptr;
  switch (button.number) {
    case 1: click = "Click"; break;
    case 2: click = "Middle Click"; break;
    case 8: click = "Back Click"; break;
    case 9: click = "Forward Click"; break;
    default: return std::nullopt;
  }
  const char* prefix = state.shift ? "Shift " : state.ctrl ? "Ctrl " : state.alt ? "Alt " : "";
  if (button.number == 1 && !*prefix) return "Left Click";
  return std::string(prefix) + click;
}

StepRecorder::StepRecorder(const std::atomic<bool>& active, double start_time,
                           std::optional<platform::ScreenPoint> pointer,
                           std::vector<platform::KeyCombination> unrecorded)
    : active_(active), last_step_time_(start_time),
      pointer_(pointer.value_or(platform::ScreenPoint{})) {
  // The hotkeys' own rule decides which presses fire them; an entry without
  // an action would never match.
  for (auto& key : unrecorded) unrecorded_.push_back({std::move(key), [] {}});
}

double StepRecorder::take_delay(double time) {
  // The next delay counts from this event's exact reading, never from the
  // rounded value the step keeps.
  const double delay = std::max(0.0, time - last_step_time_);
  last_step_time_ = std::max(time, last_step_time_);
  return delay;
}

steps::StepPtr StepRecorder::new_step(int x, int y, std::optional<MouseButton> button,
                                      const std::string& action, double time) {
  auto step = std::make_shared<steps::ClickStep>();
  step->set("x", x);
  step->set("y", y);
  if (button) step->set("button", platform::button_text(*button));
  step->set("action_type", action);
  step->set("delay_before_this_click", round_to_hundredths(take_delay(time)));
  return step;
}

bool StepRecorder::append(steps::StepPtr step) {
  bool added = false;
  steps::with_list([&](steps::StepList& list) {
    // Checked again under the lock: once a stop has dropped the last step and
    // counted the list, no event may still land behind its back.
    if (!active_) return;
    list.push_back(std::move(step));
    added = true;
  });
  return added;
}

bool StepRecorder::on_press(int x, int y, MouseButton button, double time) {
  const auto action = detect_action_type(modifier_state, button);
  std::lock_guard lock(mutex_);
  pointer_ = {x, y};
  if (!action) return false;
  auto step = new_step(x, y, button, *action, time);
  steps::ClickStep as_made = *step;
  if (!append(step)) return false;
  presses_[button.number] = Press{step, std::move(as_made), x, y, time, std::nullopt};
  return true;
}

void StepRecorder::on_move(int x, int y, double time) {
  std::lock_guard lock(mutex_);
  pointer_ = {x, y};
  for (auto& [number, press] : presses_)
    if (!press.moved_at && far_apart(press.x, press.y, x, y)) press.moved_at = time;
}

bool StepRecorder::on_release(int x, int y, MouseButton button, double time) {
  std::lock_guard lock(mutex_);
  pointer_ = {x, y};
  const auto found = presses_.find(button.number);
  if (found == presses_.end()) return false;
  const Press press = found->second;
  presses_.erase(found);

  // Only the left button drags; another button moved while held replays as
  // its click, with the hold.
  const bool drag = button == platform::left_button && far_apart(press.x, press.y, x, y);
  // A drag holds for as long as the button waited before the pointer left
  // the press's spot, so that an application that wants a long press before
  // a drag gets it; a click holds for its whole press.
  // Decided on the hundredths the step keeps, so that a hold written is
  // always longer than the threshold.
  const double held = round_to_hundredths((drag ? press.moved_at.value_or(time) : time) -
                                          press.time);
  if (!drag && held <= HOLD_SECONDS) return false;
  bool changed = false;
  steps::with_list([&](steps::StepList& list) {
    // An edit made while the button was down stays as the user made it.
    if (!active_ || !holds(list, press.step) || !(*press.step == press.as_made)) return;
    steps::ClickStep& step = *press.step;
    if (drag) {
      const steps::Value* action = step.find("action_type");
      step.set("action_type",
               drag_action(action && action->is_string() ? action->as_string() : "Left Click"));
    }
    if (held > HOLD_SECONDS) step.set("hold", held);
    if (drag) {
      steps::Object to;
      to.set("x", x);
      to.set("y", y);
      step.set("to", std::move(to));
    }
    changed = true;
  });
  return changed;
}

bool StepRecorder::on_scroll(int x, int y, ScrollDirection direction, double time) {
  std::lock_guard lock(mutex_);
  pointer_ = {x, y};
  if (scroll_ && scroll_->direction == direction && !far_apart(scroll_->x, scroll_->y, x, y) &&
      round_to_hundredths(time - scroll_->last_time) <= HOLD_SECONDS &&
      scroll_->amount < MAX_SCROLL_AMOUNT) {
    bool merged = false;
    steps::with_list([&](steps::StepList& list) {
      if (!active_ || !is_last(list, scroll_->step, scroll_->as_made)) return;
      scroll_->step->set("amount", scroll_->amount + 1);
      scroll_->as_made = *scroll_->step;
      merged = true;
    });
    if (merged) {
      ++scroll_->amount;
      scroll_->last_time = time;
      return true;
    }
  }
  auto step = new_step(x, y, std::nullopt, scroll_action(direction), time);
  step->set("amount", 1);
  steps::ClickStep as_made = *step;
  if (!append(step)) return false;
  scroll_ = ScrollRun{step, std::move(as_made), direction, x, y, time, 1};
  return true;
}

bool StepRecorder::unrecorded(const platform::KeyCombination& pressed) const {
  return !platform::hotkeys_fired(unrecorded_, pressed).empty();
}

bool StepRecorder::on_typed(const platform::TypedKey& key) {
  if (!key.pressed) return false;
  if (!key.combination.key.empty() && unrecorded(key.combination)) return false;
  std::lock_guard lock(mutex_);
  if (!key.text.empty()) {
    if (typing_) {
      bool extended = false;
      steps::with_list([&](steps::StepList& list) {
        if (!active_ || !is_last(list, typing_->step, typing_->as_made)) return;
        typing_->step->set("text", typing_->text + key.text);
        typing_->as_made = *typing_->step;
        extended = true;
      });
      if (extended) {
        typing_->text += key.text;
        return true;
      }
    }
    auto step = new_step(pointer_.x, pointer_.y, std::nullopt, "Type", key.time);
    step->set("text", key.text);
    steps::ClickStep as_made = *step;
    if (!append(step)) return false;
    typing_ = TypeRun{step, std::move(as_made), key.text};
    return true;
  }
  // Modifiers alone make no step; AltGr has no text form and changes only
  // which character a key types.
  if (key.combination.key.empty()) return false;
  platform::KeyCombination keys = key.combination;
  keys.modifiers &= ~platform::modifier::alt_gr;
  auto step = new_step(pointer_.x, pointer_.y, std::nullopt, "Key", key.time);
  step->set("keys", platform::combination_text(keys));
  return append(step);
}

}  // namespace capture
