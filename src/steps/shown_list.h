#pragma once
// What a view of the step list has shown so far, and the row changes that
// bring it level with an edit. The window's model and the tests' fake window
// both follow the list through it, so they cannot disagree.
//
// Edits made on other threads reach a view later than the list changed, and
// after edits made since on the view's own thread: the view takes them in
// the order they were made (their serial), holding back those that came
// early. The rows a view draws are read from the list when drawn.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "steps/list_edits.h"
#include "steps/step_list.h"

namespace steps {

struct RowChange {
  enum class Kind {
    reset,    // every row anew, `count` of them
    insert,   // `count` rows at `first`
    remove,   // `count` rows from `first`
    move,     // the row at `first` goes before the row that was at `to`
    changed,  // `count` rows from `first` read anew
  };
  Kind kind = Kind::reset;
  std::size_t first = 0;
  std::size_t count = 0;
  std::size_t to = 0;
};

class ShownList {
public:
  explicit ShownList(ListState state);

  const StepListPtr& list() const { return list_; }
  std::size_t count() const { return count_; }

  // Takes an edit as it comes; returns the edits now due, in the order they
  // were made, none twice.
  std::vector<ListEdit> due(ListEdit edit);

  // The row changes that an edit asks for, in order. Call from the view's
  // thread, without the list's lock; then apply each change with `commit`.
  std::vector<RowChange> plan(const ListEdit& edit) const;
  // Takes a change as made: a view calls it between its "about to" and its
  // "done" (beginInsertRows and endInsertRows).
  void commit(const RowChange& change, const StepListPtr& list);

private:
  StepListPtr list_;
  std::size_t count_ = 0;
  std::uint64_t serial_ = 0;  // of the last edit taken
  std::map<std::uint64_t, ListEdit> early_;
};

// The row's text as the view shows it, "3. Left Click at (10, 20) - delay
// 0.5s", or nothing past the list's end. Takes the list's lock.
std::optional<std::string> row_text(const StepListPtr& list, std::size_t row);

}  // namespace steps
