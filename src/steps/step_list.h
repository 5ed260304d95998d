#pragma once
// The current step list and its lock. Both live in step_list.cpp; the
// operations below are the only way in, so no caller can forget the lock or
// hold it across a wait.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "steps/click_step.h"

namespace steps {

// A list and its steps are shared: a playback run keeps the list it walks, an
// edit dialog keeps its step. One lock guards the current list's reference,
// every list's contents and every step's members. Each operation takes it for
// its own duration only.
StepListPtr current_list();
void replace_list(StepListPtr list);
void append_step(StepPtr step);
bool remove_last_step();  // whether there was a step to remove
// The number of steps left, or nothing when no step was at `position`.
std::optional<std::size_t> remove_step_at(std::size_t position);
bool swap_steps(std::size_t a, std::size_t b);
std::size_t step_count();
// The step at a position of a given list, or nothing past its end.
StepPtr step_at(const StepListPtr& list, std::size_t position);
std::size_t list_length(const StepListPtr& list);
// A copy of a member of a step, or nothing when absent.
std::optional<Value> get_member(const StepPtr& step, std::string_view name);
void set_member(const StepPtr& step, std::string_view name, Value value);

// Runs `job` on the current list with the lock held, for work that has to see
// the list or a step's members in one piece (a row per step, a script file, a
// step's several members). Any list or step may be touched inside. The job
// works on memory and files only: it never waits for the UI thread, a dialog,
// a listener or a sleep, and calls no operation of this header (the lock is
// not re-entrant).
void with_list(const std::function<void(StepList&)>& job);

}  // namespace steps
