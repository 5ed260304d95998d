#include "steps/shown_list.h"

#include <utility>

namespace steps {

ShownList::ShownList(ListState state)
    : list_(std::move(state.list)), count_(state.length), serial_(state.serial) {}

std::vector<ListEdit> ShownList::due(ListEdit edit) {
  std::vector<ListEdit> now;
  if (edit.serial <= serial_) return now;  // counted in the state the view began with
  early_.emplace(edit.serial, std::move(edit));
  while (!early_.empty() && early_.begin()->first == serial_ + 1) {
    now.push_back(std::move(early_.begin()->second));
    early_.erase(early_.begin());
    ++serial_;
  }
  return now;
}

std::vector<RowChange> ShownList::plan(const ListEdit& edit) const {
  using Kind = ListEdit::Kind;
  using Row = RowChange::Kind;
  const std::vector<RowChange> reset{{Row::reset, 0, edit.length, 0}};
  if (edit.kind == Kind::replaced || edit.kind == Kind::shown) return reset;
  // An edit of a list that has been replaced since: only the current one
  // is shown.
  if (edit.list != list_) return {};
  switch (edit.kind) {
    case Kind::inserted:
      if (edit.position > count_) return reset;
      return {{Row::insert, edit.position, 1, 0}};
    case Kind::removed:
      if (edit.position >= count_) return reset;
      return {{Row::remove, edit.position, 1, 0}};
    case Kind::swapped: {
      const std::size_t a = edit.position;
      const std::size_t b = edit.other;
      if (b >= count_ || a >= b) return reset;
      // Two moves: the first row goes after the second, and the second,
      // now a row nearer, goes where the first was.
      std::vector<RowChange> moves{{Row::move, a, 1, b + 1}};
      if (b - a > 1) moves.push_back({Row::move, b - 1, 1, a});
      return moves;
    }
    case Kind::moved: {
      const std::size_t from = edit.position;
      const std::size_t to = edit.other;
      if (from >= count_ || to >= count_ || from == to)
        return from == to ? std::vector<RowChange>{} : reset;
      return {{Row::move, from, 1, to > from ? to + 1 : to}};
    }
    case Kind::changed:
      if (edit.position >= count_) return reset;
      return {{Row::changed, edit.position, 1, 0}};
    case Kind::tail: {
      const std::size_t length = edit.length;
      std::vector<RowChange> changes;
      if (length < count_) changes.push_back({Row::remove, length, count_ - length, 0});
      const std::size_t kept = std::min(length, count_);
      if (kept > 0) {
        const std::size_t from = std::min(edit.position, kept - 1);
        changes.push_back({Row::changed, from, kept - from, 0});
      }
      if (length > count_) changes.push_back({Row::insert, count_, length - count_, 0});
      return changes;
    }
    default: return {};
  }
}

void ShownList::commit(const RowChange& change, const StepListPtr& list) {
  switch (change.kind) {
    case RowChange::Kind::reset:
      list_ = list;
      count_ = change.count;
      break;
    case RowChange::Kind::insert: count_ += change.count; break;
    case RowChange::Kind::remove: count_ -= change.count; break;
    case RowChange::Kind::move:
    case RowChange::Kind::changed: break;
  }
}

}  // namespace steps
