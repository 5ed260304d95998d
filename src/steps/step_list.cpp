#include "steps/step_list.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "steps/list_edits.h"

namespace steps {

namespace {

StepListPtr recorded_clicks = std::make_shared<StepList>();
std::mutex recorded_clicks_lock;
std::uint64_t edit_serial = 0;  // under the lock

// Under the lock: the edit's place in the order of changes.
void count_edit(ListEdit& edit) {
  edit.serial = ++edit_serial;
  edit.length = recorded_clicks->size();
}

}  // namespace

StepListPtr current_list() {
  std::lock_guard lock(recorded_clicks_lock);
  return recorded_clicks;
}

void replace_list(StepListPtr list) {
  ListEdit edit{.kind = ListEdit::Kind::replaced, .list = list};
  {
    std::lock_guard lock(recorded_clicks_lock);
    edit.old_list = std::exchange(recorded_clicks, std::move(list));
    count_edit(edit);
  }
  // The old list may have no other holder than the edit: its steps are freed
  // after it, outside the lock.
  note_list_edit(std::move(edit));
}

void append_step(StepPtr step) {
  ListEdit edit{.kind = ListEdit::Kind::inserted, .step = step};
  {
    std::lock_guard lock(recorded_clicks_lock);
    recorded_clicks->push_back(std::move(step));
    edit.list = recorded_clicks;
    edit.position = recorded_clicks->size() - 1;
    count_edit(edit);
  }
  note_list_edit(std::move(edit));
}

bool insert_step_at(std::size_t position, StepPtr step) {
  ListEdit edit{.kind = ListEdit::Kind::inserted, .position = position, .step = step};
  {
    std::lock_guard lock(recorded_clicks_lock);
    if (position > recorded_clicks->size()) return false;
    recorded_clicks->insert(recorded_clicks->begin() + static_cast<std::ptrdiff_t>(position),
                            std::move(step));
    edit.list = recorded_clicks;
    count_edit(edit);
  }
  note_list_edit(std::move(edit));
  return true;
}

bool remove_last_step() {
  ListEdit edit{.kind = ListEdit::Kind::removed};
  {
    std::lock_guard lock(recorded_clicks_lock);
    if (recorded_clicks->empty()) return false;
    edit.step = std::move(recorded_clicks->back());
    recorded_clicks->pop_back();
    edit.list = recorded_clicks;
    edit.position = recorded_clicks->size();
    count_edit(edit);
  }
  note_list_edit(std::move(edit));
  return true;
}

std::optional<std::size_t> remove_step_at(std::size_t position) {
  ListEdit edit{.kind = ListEdit::Kind::removed, .position = position};
  std::size_t left = 0;
  {
    std::lock_guard lock(recorded_clicks_lock);
    if (position >= recorded_clicks->size()) return std::nullopt;
    const auto at = recorded_clicks->begin() + static_cast<std::ptrdiff_t>(position);
    edit.step = std::move(*at);
    recorded_clicks->erase(at);
    edit.list = recorded_clicks;
    left = recorded_clicks->size();
    count_edit(edit);
  }
  note_list_edit(std::move(edit));
  return left;
}

bool swap_steps(std::size_t a, std::size_t b) {
  ListEdit edit{
      .kind = ListEdit::Kind::swapped, .position = std::min(a, b), .other = std::max(a, b)};
  {
    std::lock_guard lock(recorded_clicks_lock);
    auto& list = *recorded_clicks;
    if (a >= list.size() || b >= list.size()) return false;
    if (a == b) return true;
    std::swap(list[a], list[b]);
    edit.list = recorded_clicks;
    count_edit(edit);
  }
  note_list_edit(std::move(edit));
  return true;
}

bool move_step(std::size_t from, std::size_t to) {
  ListEdit edit{.kind = ListEdit::Kind::moved, .position = from, .other = to};
  {
    std::lock_guard lock(recorded_clicks_lock);
    auto& list = *recorded_clicks;
    if (from >= list.size() || to >= list.size()) return false;
    if (from == to) return true;
    const auto at = [&list](std::size_t i) {
      return list.begin() + static_cast<std::ptrdiff_t>(i);
    };
    if (from < to)
      std::rotate(at(from), at(from) + 1, at(to) + 1);
    else
      std::rotate(at(to), at(from), at(from) + 1);
    edit.list = recorded_clicks;
    count_edit(edit);
  }
  note_list_edit(std::move(edit));
  return true;
}

bool change_step(const StepPtr& step, ClickStep members) {
  ListEdit edit{.kind = ListEdit::Kind::changed, .step = step};
  {
    std::lock_guard lock(recorded_clicks_lock);
    const auto& list = *recorded_clicks;
    const auto at = std::find(list.begin(), list.end(), step);
    if (at == list.end()) return false;
    edit.before = std::make_shared<const ClickStep>(*step);
    *step = std::move(members);
    edit.after = std::make_shared<const ClickStep>(*step);
    edit.list = recorded_clicks;
    edit.position = static_cast<std::size_t>(at - list.begin());
    count_edit(edit);
  }
  note_list_edit(std::move(edit));
  return true;
}

std::size_t step_count() {
  std::lock_guard lock(recorded_clicks_lock);
  return recorded_clicks->size();
}

StepPtr step_at(const StepListPtr& list, std::size_t position) {
  std::lock_guard lock(recorded_clicks_lock);
  if (!list || position >= list->size()) return nullptr;
  return (*list)[position];
}

std::size_t list_length(const StepListPtr& list) {
  std::lock_guard lock(recorded_clicks_lock);
  return list ? list->size() : 0;
}

std::optional<Value> get_member(const StepPtr& step, std::string_view name) {
  std::lock_guard lock(recorded_clicks_lock);
  if (const Value* v = step->find(name)) return *v;
  return std::nullopt;
}

void set_member(const StepPtr& step, std::string_view name, Value value) {
  std::lock_guard lock(recorded_clicks_lock);
  step->set(name, std::move(value));
}

void with_list(const std::function<void(StepList&)>& job) {
  std::lock_guard lock(recorded_clicks_lock);
  job(*recorded_clicks);
}

void note_list_job(ListEdit::Kind kind, std::size_t from) {
  ListEdit edit{.kind = kind, .position = from};
  {
    std::lock_guard lock(recorded_clicks_lock);
    edit.list = recorded_clicks;
    count_edit(edit);
  }
  note_list_edit(std::move(edit));
}

std::pair<int, ListState> watch_list_from(ListWatcher watcher) {
  std::lock_guard lock(recorded_clicks_lock);
  // Added under the list's lock: an edit counted before is in the state, one
  // counted after reaches the watcher.
  const int id = watch_list(std::move(watcher));
  return {id, {recorded_clicks, recorded_clicks->size(), edit_serial}};
}

}  // namespace steps
