#pragma once
// Click steps, their lists and the action types.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "steps/json_value.h"

namespace steps {

// One step of a script: an ordered record of named JSON values. Members the
// system does not know stay in their places.
using ClickStep = Object;
using StepPtr = std::shared_ptr<ClickStep>;
using StepList = std::vector<StepPtr>;
using StepListPtr = std::shared_ptr<StepList>;

// What each action type does when played. The edit dialog's choices and the
// performer's sequences both come from this table, so they cannot disagree.
// The first seven are the old ones, in their old order: the edit dialog
// offers the choices in this order.
enum class ActionKind {
  click,   // `clicks` clicks of `button`, the single ones optionally held
  scroll,  // `amount` notches of the wheel towards `direction`
  drag,    // `button` pressed at the point, moved to `to`, let go
  key,     // the combination in `keys`
  type,    // the UTF-8 `text`
};

struct Action {
  std::string_view name;
  std::optional<platform::ModifierKey> modifier;
  platform::MouseButton button;
  int clicks;
  ActionKind kind = ActionKind::click;
  platform::ScrollDirection direction = platform::ScrollDirection::up;
};

namespace action_rows {
using platform::ScrollDirection;
inline constexpr auto shift = platform::ModifierKey::shift;
inline constexpr auto ctrl = platform::ModifierKey::ctrl;
inline constexpr auto alt = platform::ModifierKey::alt;
inline constexpr platform::MouseButton back_button{8};
inline constexpr platform::MouseButton forward_button{9};
inline constexpr platform::MouseButton none{0};
}  // namespace action_rows

inline constexpr std::array<Action, 31> ACTIONS = [] {
  using namespace action_rows;
  using platform::left_button, platform::middle_button, platform::right_button;
  constexpr auto no_key = std::nullopt;
  return std::array<Action, 31>{{
      {"Left Click", no_key, left_button, 1},
      {"Right Click", no_key, right_button, 1},
      {"Double Click", no_key, left_button, 2},
      {"Shift Click", shift, left_button, 1},
      {"Ctrl Click", ctrl, left_button, 1},
      {"Alt Click", alt, left_button, 1},
      {"Shift Double Click", shift, left_button, 2},
      {"Middle Click", no_key, middle_button, 1},
      {"Back Click", no_key, back_button, 1},
      {"Forward Click", no_key, forward_button, 1},
      {"Shift Middle Click", shift, middle_button, 1},
      {"Ctrl Middle Click", ctrl, middle_button, 1},
      {"Alt Middle Click", alt, middle_button, 1},
      {"Shift Back Click", shift, back_button, 1},
      {"Ctrl Back Click", ctrl, back_button, 1},
      {"Alt Back Click", alt, back_button, 1},
      {"Shift Forward Click", shift, forward_button, 1},
      {"Ctrl Forward Click", ctrl, forward_button, 1},
      {"Alt Forward Click", alt, forward_button, 1},
      {"Right Double Click", no_key, right_button, 2},
      {"Middle Double Click", no_key, middle_button, 2},
      {"Scroll Up", no_key, none, 0, ActionKind::scroll, ScrollDirection::up},
      {"Scroll Down", no_key, none, 0, ActionKind::scroll, ScrollDirection::down},
      {"Scroll Left", no_key, none, 0, ActionKind::scroll, ScrollDirection::left},
      {"Scroll Right", no_key, none, 0, ActionKind::scroll, ScrollDirection::right},
      {"Drag", no_key, left_button, 0, ActionKind::drag},
      {"Shift Drag", shift, left_button, 0, ActionKind::drag},
      {"Ctrl Drag", ctrl, left_button, 0, ActionKind::drag},
      {"Alt Drag", alt, left_button, 0, ActionKind::drag},
      {"Key", no_key, none, 0, ActionKind::key},
      {"Type", no_key, none, 0, ActionKind::type},
  }};
}();

// How many of the table's rows existed before the buttons, the wheel, drags,
// keys and text came: files of that time name only these.
inline constexpr std::size_t OLD_ACTION_COUNT = 7;

inline constexpr std::array<std::string_view, ACTIONS.size()> ACTION_TYPES = [] {
  std::array<std::string_view, ACTIONS.size()> names{};
  for (std::size_t i = 0; i < ACTIONS.size(); ++i) names[i] = ACTIONS[i].name;
  return names;
}();

// Whether a single click of the action may be held (`hold`): single clicks
// and drags.
constexpr bool can_hold(const Action& action) {
  return (action.kind == ActionKind::click && action.clicks == 1) ||
         action.kind == ActionKind::drag;
}

// Whether playing the action needs the step's point (or area, or the pointer):
// every action but a key and a text, which go to whatever has the focus.
constexpr bool uses_point(const Action& action) {
  return action.kind != ActionKind::key && action.kind != ActionKind::type;
}

// The limits of `amount` (notches of a Scroll step) and `hold` (seconds).
inline constexpr std::int64_t MOST_NOTCHES = 100;
inline constexpr double LONGEST_HOLD = 60.0;

// The table's row for an action type, or nothing for a name of none of them.
const Action* find_action(std::string_view name);

// A step's action type: its `action_type` text, or "Left Click" when absent.
// The step's members are read unguarded: call inside a with_list job.
std::string action_of(const ClickStep& step);
bool is_area_step(const ClickStep& step);

// One step's line of text, without the row number. Call inside a with_list
// job.
std::string format_click_text(const ClickStep& step);

// Rebuilds the list view from the current step list, keeping the scroll
// fraction; no row is selected afterwards. Runs on the UI thread: other
// threads call it through platform::ui().call.
void refresh_step_list();

// Told after each rebuild of the list view and when a recording stops, on
// the thread of the change: the undo history looks at the list then. The hook
// never waits for another thread.
void set_list_change_hook(std::function<void()> hook);
void note_list_change();

}  // namespace steps
