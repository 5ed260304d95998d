/*
 * Holds the one current step list behind a single mutex, which every function here takes before
 * touching a list or a step. Lists and steps are shared pointers, so a caller can go on holding a
 * list after replace_list has put another in its place; step_at and list_length read such a list
 * under the same mutex.
 */
#include "steps/step_list.h"

#include <mutex>
#include <utility>

namespace steps {

namespace {

// Starts empty rather than null, and must stay non-null: append_step, step_count and with_list
// dereference it unchecked.
StepListPtr recorded_clicks = std::make_shared<StepList>();
std::mutex recorded_clicks_lock;

}  // namespace

StepListPtr current_list() {
  std::lock_guard lock(recorded_clicks_lock);
  return recorded_clicks;
}

void replace_list(StepListPtr list) {
  StepListPtr old;
  {
    std::lock_guard lock(recorded_clicks_lock);
    old = std::exchange(recorded_clicks, std::move(list));
  }
  // `old` may be the last holder: its steps are freed here, outside the lock.
}

void append_step(StepPtr step) {
  std::lock_guard lock(recorded_clicks_lock);
  recorded_clicks->push_back(std::move(step));
}

bool remove_last_step() {
  std::lock_guard lock(recorded_clicks_lock);
  if (recorded_clicks->empty()) return false;
  recorded_clicks->pop_back();
  return true;
}

std::optional<std::size_t> remove_step_at(std::size_t position) {
  std::lock_guard lock(recorded_clicks_lock);
  // With 3 steps, position 3 is refused and the list stays unchanged.
  if (position >= recorded_clicks->size()) return std::nullopt;
  recorded_clicks->erase(recorded_clicks->begin() + static_cast<std::ptrdiff_t>(position));
  return recorded_clicks->size();
}

bool swap_steps(std::size_t a, std::size_t b) {
  std::lock_guard lock(recorded_clicks_lock);
  auto& list = *recorded_clicks;
  if (a >= list.size() || b >= list.size()) return false;
  std::swap(list[a], list[b]);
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
  // Copied while the lock is held, since a pointer handed out could dangle after a later
  // set_member.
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

}  // namespace steps
