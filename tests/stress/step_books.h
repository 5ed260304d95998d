#pragma once
// The books of the stress run: which steps exist and why.
//
// Every step gets an x never used before (presses, picks and loaded files
// alike) and edits keep it, so x names a step for its whole life. Each look at
// the list, always on the UI thread, compares it with the previous look: the
// difference must be what the operation in hand did, plus steps appended at
// the end by presses. Nothing else may appear, vanish or double.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace stress {

using Ids = std::vector<std::int64_t>;

// What a UI-thread operation did to the list, as the books understand it.
struct Change {
  enum Kind {
    none,      // no change but appends
    deleted,   // the step at `a` went
    swapped,   // the steps at `a` and `b` traded places
    replaced,  // the list became `loaded` (a loaded file)
    popped,    // the last step went if it is the press `a` on the button; nothing appended
    emptied,   // a recording started: a new empty list, nothing appended
  };
  Kind kind = none;
  std::size_t a = 0;
  std::size_t b = 0;
  Ids loaded;

  static Change of(Kind kind, std::size_t a = 0, std::size_t b = 0) {
    Change change;
    change.kind = kind;
    change.a = a;
    change.b = b;
    return change;
  }
  static Change load_of(Ids ids) {
    Change change = of(replaced);
    change.loaded = std::move(ids);
    return change;
  }
};

inline std::string ids_text(const Ids& ids) {
  std::string text = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? " " : "") + std::to_string(ids[i]);
  return text + "]";
}

class Books {
public:
  // A new step identity.
  std::int64_t mint() {
    std::lock_guard lock(mutex_);
    return next_++;
  }
  // Announces a press or pick that should append a step with this x.
  void pressing(std::int64_t id) {
    std::lock_guard lock(mutex_);
    pressed_.insert(id);
  }

  // Takes the list as it is now; returns what is wrong, or "" when the change
  // since the last look is explained. `may_be_replaced`: a recording started
  // off the UI thread may have swapped in a new empty list meanwhile.
  std::string look(const Ids& now, const Change& change, bool may_be_replaced = false) {
    std::lock_guard lock(mutex_);
    std::string fault = explain(now, change);
    if (!fault.empty() && may_be_replaced && all_fresh(now, {})) fault.clear();
    if (!fault.empty())
      return fault + "\n  before: " + ids_text(last_) + "\n  now:    " + ids_text(now);
    for (const auto id : last_) {
      if (std::find(now.begin(), now.end(), id) == now.end()) removed_.insert(id);
    }
    seen_.insert(now.begin(), now.end());
    last_ = now;
    return {};
  }

  // Whether the step was in the list at the last look, or went for a reason.
  bool present_at_last_look(std::int64_t id) {
    std::lock_guard lock(mutex_);
    return std::find(last_.begin(), last_.end(), id) != last_.end();
  }
  bool removed(std::int64_t id) {
    std::lock_guard lock(mutex_);
    return removed_.count(id) != 0;
  }
  Ids last() {
    std::lock_guard lock(mutex_);
    return last_;
  }

private:
  // Ids that only a press can have brought: announced, and never seen before.
  bool all_fresh(const Ids& ids, const Ids& base) const {
    return std::all_of(ids.begin(), ids.end(), [&](std::int64_t id) {
      return pressed_.count(id) && !seen_.count(id) &&
             std::find(base.begin(), base.end(), id) == base.end();
    });
  }

  std::string explain(const Ids& now, const Change& change) const {
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (std::find(now.begin() + static_cast<std::ptrdiff_t>(i) + 1, now.end(), now[i]) !=
          now.end())
        return "step " + std::to_string(now[i]) + " is in the list twice";
    }
    Ids base = last_;
    bool appends_allowed = true;
    switch (change.kind) {
      case Change::none: break;
      case Change::deleted:
        // A row past the end deletes nothing.
        if (change.a < base.size())
          base.erase(base.begin() + static_cast<std::ptrdiff_t>(change.a));
        break;
      case Change::swapped:
        if (change.a >= base.size() || change.b >= base.size()) return "swap past the end";
        std::swap(base[change.a], base[change.b]);
        break;
      case Change::replaced: base = change.loaded; break;
      case Change::popped:
        if (!base.empty() && base.back() == static_cast<std::int64_t>(change.a)) base.pop_back();
        appends_allowed = false;
        break;
      case Change::emptied:
        base.clear();
        appends_allowed = false;
        break;
    }
    if (now.size() < base.size() || !std::equal(base.begin(), base.end(), now.begin()))
      return "the list is not what the operation should have left";
    const Ids tail(now.begin() + static_cast<std::ptrdiff_t>(base.size()), now.end());
    if (!tail.empty() && !appends_allowed) return "steps appended where none could be";
    if (!all_fresh(tail, base)) return "appended steps that no press made, or made twice";
    return {};
  }

  std::mutex mutex_;
  std::int64_t next_ = 1000;
  Ids last_;
  std::set<std::int64_t> pressed_;
  std::set<std::int64_t> seen_;     // in the list at some look
  std::set<std::int64_t> removed_;  // gone with a reason
};

}  // namespace stress
