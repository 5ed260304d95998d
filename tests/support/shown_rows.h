#pragma once
// The rows a fake window shows: they follow the step list's edits as the real
// window's model does (through steps::ShownList), each row's text made as the
// model's data() makes it, and every change leaves no row selected.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/fake/fake_window.h"
#include "steps/shown_list.h"
#include "steps/step_list.h"
#include "steps/step_rows.h"

namespace test {

class ShownRows {
public:
  // Starts watching on the UI thread, where every edit is then taken: an
  // edit from another thread waits there until the rows have been made.
  explicit ShownRows(platform::fake::FakeWindow& window) : window_(window) {
    window_.update([this](platform::fake::FakeWindow::State& state) {
      auto [id,
            start] = steps::watch_list_from([this](const steps::ListEdit& edit) { follow(edit); });
      id_ = id;
      shown_.emplace(start);
      apply({steps::RowChange::Kind::reset, 0, shown_->count(), 0}, state.rows);
    });
  }
  ~ShownRows() { steps::unwatch_list(id_); }
  ShownRows(const ShownRows&) = delete;
  ShownRows& operator=(const ShownRows&) = delete;

private:
  // All of it on the UI thread, one edit at a time in the order they come,
  // as the real model follows them; nothing is held while the edit's thread
  // waits for the UI thread.
  void follow(const steps::ListEdit& edit) {
    window_.update([&](platform::fake::FakeWindow::State& state) {
      using Kind = steps::RowChange::Kind;
      for (const steps::ListEdit& due : shown_->due(edit))
        for (const steps::RowChange& change : shown_->plan(due)) {
          shown_->commit(change, change.kind == Kind::reset ? due.list : shown_->list());
          apply(change, state.rows);
          if (change.kind == Kind::reset) {
            // Shown anew at the scroll fraction it had, as far as the rows go.
            const int n = static_cast<int>(state.rows.size());
            int top = static_cast<int>(std::lround(state.fraction * n));
            top = std::clamp(top, 0, std::max(0, n - state.visible_rows));
            state.fraction = n == 0 ? 0.0 : static_cast<double>(top) / n;
          }
          state.selected.reset();
        }
    });
  }

  void apply(const steps::RowChange& change, std::vector<std::string>& rows) {
    using Kind = steps::RowChange::Kind;
    const auto at = [&rows](std::size_t row) {
      return rows.begin() + static_cast<std::ptrdiff_t>(std::min(row, rows.size()));
    };
    switch (change.kind) {
      case Kind::reset:
        rows.clear();
        steps::with_list([&](steps::StepList&) {
          if (shown_->list()) rows = steps::step_rows(*shown_->list());
        });
        rows.resize(change.count);
        return;
      case Kind::insert:
        rows.insert(at(change.first), change.count, std::string());
        renumber(rows, change.first);
        return;
      case Kind::remove:
        rows.erase(at(change.first), at(change.first + change.count));
        renumber(rows, change.first);
        return;
      case Kind::move:
        // Every row from the nearer end is made anew: the view makes the
        // numbers when it draws a row.
        renumber(rows, std::min(change.first, change.to));
        return;
      case Kind::changed: renumber(rows, change.first, change.count); return;
    }
  }

  // Rows from `first` on, as they read now: the view makes the numbers when
  // it draws a row.
  void renumber(std::vector<std::string>& rows, std::size_t first, std::size_t count = SIZE_MAX) {
    const steps::StepListPtr list = shown_->list();
    for (std::size_t row = first; row < rows.size() && row - first < count; ++row)
      rows[row] = steps::row_text(list, row).value_or("");
  }

  platform::fake::FakeWindow& window_;
  int id_ = 0;
  std::optional<steps::ShownList> shown_;  // the UI thread's
};

}  // namespace test
