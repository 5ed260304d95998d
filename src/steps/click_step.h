#pragma once
// Click steps and the shared step list.

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "steps/json_value.h"

namespace steps {

// One step of a script: an ordered record of named JSON values. Members the
// system does not know stay in their places.
using ClickStep = Object;
using StepPtr = std::shared_ptr<ClickStep>;
using StepList = std::vector<StepPtr>;
using StepListPtr = std::shared_ptr<StepList>;

inline constexpr std::array<std::string_view, 7> ACTION_TYPES = {
    "Left Click",  "Right Click", "Double Click",      "Shift Click",
    "Ctrl Click",  "Alt Click",   "Shift Double Click",
};

// The current step list. A list and its steps are shared: a playback run keeps
// the list it walks, an edit dialog keeps its step. recorded_clicks_lock guards
// the reference, every list's contents and every step's members; it is held
// only for work on memory and for writing a script file, never while waiting
// for the UI thread, a dialog, a listener or a sleep.
extern StepListPtr recorded_clicks;
extern std::mutex recorded_clicks_lock;

// The list operations; each takes recorded_clicks_lock for its own duration.
StepListPtr current_list();
void replace_list(StepListPtr list);
void append_step(StepPtr step);
bool remove_last_step();  // whether there was a step to remove
bool remove_step_at(std::size_t position);
bool swap_steps(std::size_t a, std::size_t b);
std::size_t step_count();
// The step at a position of a given list, or nothing past its end.
StepPtr step_at(const StepListPtr& list, std::size_t position);
std::size_t list_length(const StepListPtr& list);
// A copy of a member of a step, or nothing when absent.
std::optional<Value> get_member(const StepPtr& step, std::string_view name);
void set_member(const StepPtr& step, std::string_view name, Value value);

// A step's action type: its `action_type` text, or "Left Click" when absent.
// The caller holds recorded_clicks_lock.
std::string action_of(const ClickStep& step);
bool is_area_step(const ClickStep& step);

// One step's line of text, without the row number. The caller holds
// recorded_clicks_lock.
std::string format_click_text(const ClickStep& step);

// Rebuilds the list view from the current step list, keeping the scroll
// fraction; no row is selected afterwards. Runs on the UI thread: other
// threads call it through platform::ui().call.
void refresh_step_list();

}  // namespace steps
