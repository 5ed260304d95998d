#pragma once
// Turns one recording's input into steps: presses into clicks, holds and
// drags, wheel notches into Scroll steps, typed keys into Type and Key steps.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "steps/click_step.h"

namespace capture {

// A press held longer than this records its hold; wheel notches closer than
// this in time merge into one Scroll step.
inline constexpr double HOLD_SECONDS = 0.3;
// A release farther than this from its press makes a drag; notches within it
// of each other are at one place.
inline constexpr double DRAG_PIXELS = 5.0;
inline constexpr int MAX_SCROLL_AMOUNT = 100;

// Whether the recording last saw a key of each family go down. Written on the
// keyboard listener's thread, read on the others.
struct ModifierState {
  std::atomic<bool> shift{false};
  std::atomic<bool> ctrl{false};
  std::atomic<bool> alt{false};
};

class StepRecorder {
public:
  // `active` turns false when the recording stops; from then on nothing is
  // added or changed. `unrecorded` are the keys that start and stop
  // recordings and playbacks: their presses never become steps.
  StepRecorder(const std::atomic<bool>& active, double start_time,
               std::optional<platform::ScreenPoint> pointer,
               std::vector<platform::KeyCombination> unrecorded);

  ModifierState modifier_state;

  // Each returns whether it changed the step list. Called from the listeners'
  // threads; they may run at once.
  bool on_press(int x, int y, platform::MouseButton button, double time);
  bool on_release(int x, int y, platform::MouseButton button, double time);
  void on_move(int x, int y, double time);
  bool on_scroll(int x, int y, platform::ScrollDirection direction, double time);
  bool on_typed(const platform::TypedKey& key);

private:
  struct Press {
    steps::StepPtr step;
    steps::ClickStep as_made;  // the step as the press made it
    int x = 0;
    int y = 0;
    double time = 0;
    std::optional<double> moved_at;  // when it first went farther than DRAG_PIXELS
  };
  // A run grows only its own last step, and only while nobody else changed
  // it (an edit): `as_made` is the step as the run last left it.
  struct ScrollRun {
    steps::StepPtr step;
    steps::ClickStep as_made;
    platform::ScrollDirection direction{};
    int x = 0;
    int y = 0;
    double last_time = 0;
    int amount = 0;
  };
  struct TypeRun {
    steps::StepPtr step;
    steps::ClickStep as_made;
    std::string text;
  };

  double take_delay(double time);
  bool append(steps::StepPtr step);
  steps::StepPtr new_step(int x, int y, std::optional<platform::MouseButton> button,
                          const std::string& action, double time);
  bool unrecorded(const platform::KeyCombination& pressed) const;

  const std::atomic<bool>& active_;
  std::vector<platform::Hotkey> unrecorded_;
  // Guards what follows; taken before the step list's lock, never after it.
  std::mutex mutex_;
  double last_step_time_;
  platform::ScreenPoint pointer_;
  std::map<int, Press> presses_;  // by button number
  std::optional<ScrollRun> scroll_;
  std::optional<TypeRun> typing_;
};

// The action type of a press of `button` with these modifiers held; nothing
// for a button that no action plays.
std::optional<std::string> detect_action_type(const ModifierState& state,
                                              platform::MouseButton button);

}  // namespace capture
