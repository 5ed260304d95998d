#pragma once
// What each change did to the step list, told to those who show the list or
// keep its history. A change says which steps it moved, took or changed, so
// that a view updates those rows alone and an undo holds the steps
// themselves, not a copy of the list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "steps/click_step.h"

namespace steps {

struct ListEdit {
  enum class Kind {
    replaced,  // `list` took the place of `old_list` as the current list
    inserted,  // `step` went in at `position`
    removed,   // `step` left `position`
    swapped,   // the steps at `position` and `other` changed places
    moved,     // the step at `position` went to `other`, the steps between closing up
    changed,   // `step`, at `position`, went from `before` to `after`
    tail,      // a recording: steps from `position` on changed (the last one when
               // past the end), or steps came or went at the end
    shown,     // nothing changed, but the list is to be shown anew
  };
  Kind kind = Kind::shown;
  StepListPtr list;  // the list the change was made to
  StepListPtr old_list;
  std::size_t position = 0;
  std::size_t other = 0;
  StepPtr step;
  std::shared_ptr<const ClickStep> before;
  std::shared_ptr<const ClickStep> after;
  // False for the steps a recording adds and changes, and for what undo and
  // redo do: the recording is one change, the list it put in place.
  bool undoable = true;
  // Counted under the list's lock: the order in which the changes were made,
  // and the list's length right after this one. Edits reach a view in
  // another order when some come from other threads; it takes them in this.
  std::uint64_t serial = 0;
  std::size_t length = 0;
};

// Watchers are told each edit on the thread that made it, in order, after
// the list's lock is let go. The window's watchers never wait there for the
// UI thread: they post. Returns an id for unwatch_list.
using ListWatcher = std::function<void(const ListEdit&)>;
int watch_list(ListWatcher watcher);
void unwatch_list(int id);
// For the list's own operations (steps/step_list.h), which count the edit.
void note_list_edit(ListEdit edit);

// Runs `job` with the edits that it makes marked as not undoable: undo and
// redo themselves, on the calling thread.
void without_history(const std::function<void()>& job);

}  // namespace steps
