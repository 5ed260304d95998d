#pragma once
// Click steps, their lists and the action types.

#include <array>
#include <cstddef>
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

// What each action type does when played: an optional modifier held around
// one or two clicks of a button. The edit dialog's choices and the performer's
// sequences both come from this table, so they cannot disagree.
struct Action {
  std::string_view name;
  std::optional<platform::ModifierKey> modifier;
  platform::MouseButton button;
  int clicks;
};

inline constexpr std::array<Action, 7> ACTIONS = {{
    {"Left Click", std::nullopt, platform::left_button, 1},
    {"Right Click", std::nullopt, platform::right_button, 1},
    {"Double Click", std::nullopt, platform::left_button, 2},
    {"Shift Click", platform::ModifierKey::shift, platform::left_button, 1},
    {"Ctrl Click", platform::ModifierKey::ctrl, platform::left_button, 1},
    {"Alt Click", platform::ModifierKey::alt, platform::left_button, 1},
    {"Shift Double Click", platform::ModifierKey::shift, platform::left_button, 2},
}};

inline constexpr std::array<std::string_view, ACTIONS.size()> ACTION_TYPES = [] {
  std::array<std::string_view, ACTIONS.size()> names{};
  for (std::size_t i = 0; i < ACTIONS.size(); ++i) names[i] = ACTIONS[i].name;
  return names;
}();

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
