#include "steps/list_edits.h"

#include <mutex>
#include <utility>
#include <vector>

#include "steps/activity.h"

namespace steps {

namespace {

struct Watchers {
  std::mutex mutex;
  std::vector<std::pair<int, ListWatcher>> all;
  int next_id = 1;
};

Watchers& watchers() {
  static Watchers w;
  return w;
}

thread_local int history_paused = 0;

}  // namespace

int watch_list(ListWatcher watcher) {
  auto& w = watchers();
  std::lock_guard lock(w.mutex);
  const int id = w.next_id++;
  w.all.emplace_back(id, std::move(watcher));
  return id;
}

void unwatch_list(int id) {
  auto& w = watchers();
  std::lock_guard lock(w.mutex);
  std::erase_if(w.all, [id](const auto& entry) { return entry.first == id; });
}

void note_list_edit(ListEdit edit) {
  // A recording's steps come one by one; the list it put in place at its start
  // is its one change.
  if (history_paused > 0 || (is_recording && edit.kind != ListEdit::Kind::replaced))
    edit.undoable = false;
  std::vector<ListWatcher> told;
  {
    auto& w = watchers();
    std::lock_guard lock(w.mutex);
    told.reserve(w.all.size());
    for (const auto& entry : w.all) told.push_back(entry.second);
  }
  for (const auto& watcher : told) watcher(edit);
}

void without_history(const std::function<void()>& job) {
  ++history_paused;
  try {
    job();
  } catch (...) {
    --history_paused;
    throw;
  }
  --history_paused;
}

}  // namespace steps
