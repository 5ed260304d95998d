#pragma once
// The current step list and its lock. Both live in step_list.cpp; the
// operations below are the only way in, so no caller can forget the lock or
// hold it across a wait.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "steps/click_step.h"
#include "steps/list_edits.h"

namespace steps {

// A list and its steps are shared: a playback run keeps the list it walks, an
// edit dialog keeps its step. One lock guards the current list's reference,
// every list's contents and every step's members. Each operation takes it for
// its own duration only.
StepListPtr current_list();
void replace_list(StepListPtr list);
// Each change below is told to the list's watchers (steps/list_edits.h).
void append_step(StepPtr step);
// Whether `position` was within the list or at its end.
bool insert_step_at(std::size_t position, StepPtr step);
bool remove_last_step();  // whether there was a step to remove
// The number of steps left, or nothing when no step was at `position`.
std::optional<std::size_t> remove_step_at(std::size_t position);
bool swap_steps(std::size_t a, std::size_t b);
// Takes the step at `from` out and puts it in at `to`; false when either is
// past the end.
bool move_step(std::size_t from, std::size_t to);
// Gives a step of the current list new members; false when the step is in
// it no more. The step stays the same object, so that whoever holds it (an
// edit dialog, an undo) still holds the step the list shows.
bool change_step(const StepPtr& step, ClickStep members);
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
// not re-entrant). A job that changes the list tells its watchers itself
// (note_list_edit, or refresh_step_list) once it has returned.
void with_list(const std::function<void(StepList&)>& job);

// Tells the watchers of what with_list jobs changed: `shown` (show the list
// anew) or `tail` (steps from `from` on, and the end; a recording).
void note_list_job(ListEdit::Kind kind, std::size_t from = SIZE_MAX);

// The current list, its length and the count of the edits so far, read
// under one lock with `watcher` added: the watcher is told every edit after
// that count and none before.
struct ListState {
  StepListPtr list;
  std::size_t length = 0;
  std::uint64_t serial = 0;
};
std::pair<int, ListState> watch_list_from(ListWatcher watcher);

}  // namespace steps
