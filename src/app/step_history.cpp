#include "app/step_history.h"

#include <QMetaObject>
#include <QPointer>
#include <QUndoCommand>

#include "platform/services.h"
#include "steps/activity.h"
#include "steps/script_file.h"
#include "steps/step_list.h"

namespace app {

namespace {

// A copy of every step: an edit changes a step of the current list in place,
// so a list that shares its steps would change with it.
steps::StepListPtr copy_of_current() {
  auto copy = std::make_shared<steps::StepList>();
  steps::with_list([&](steps::StepList& list) {
    copy->reserve(list.size());
    for (const auto& step : list) copy->push_back(std::make_shared<steps::ClickStep>(*step));
  });
  return copy;
}

bool same_steps(const steps::StepList& a, const steps::StepList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(*a[i] == *b[i])) return false;
  return true;
}

bool refused_as_busy() {
  if (!steps::is_recording && !steps::is_playing) return false;
  platform::window().show_warning(StepHistory::tr("Busy").toStdString(),
                                  StepHistory::tr("Stop recording/playback first.").toStdString());
  return true;
}

class ListChange final : public QUndoCommand {
public:
  ListChange(StepHistory& history, steps::StepListPtr before, steps::StepListPtr after)
      : history_(history), before_(std::move(before)), after_(std::move(after)) {}
  // The change has already happened when it is pushed.
  void redo() override {
    if (done_) history_.apply(after_);
    done_ = true;
  }
  void undo() override { history_.apply(before_); }

private:
  StepHistory& history_;
  steps::StepListPtr before_;
  steps::StepListPtr after_;
  bool done_ = false;
};

}  // namespace

StepHistory::StepHistory(QObject* parent) : QObject(parent), seen_(copy_of_current()) {
  // The change may come from any thread; the look is posted to this object's
  // thread and dropped with the object.
  QPointer<StepHistory> self(this);
  steps::set_list_change_hook([self] {
    QMetaObject::invokeMethod(
        self.data(),
        [self] {
          if (self) self->look();
        },
        Qt::QueuedConnection);
  });
}

StepHistory::~StepHistory() { steps::set_list_change_hook(nullptr); }

void StepHistory::look() {
  // A recording's steps come one by one; they become one change when it stops.
  if (steps::is_recording) return;
  steps::StepListPtr now = copy_of_current();
  if (same_steps(*now, *seen_)) return;
  steps::StepListPtr before = std::move(seen_);
  seen_ = now;
  stack_.push(new ListChange(*this, std::move(before), std::move(now)));
}

void StepHistory::apply(const steps::StepListPtr& list) {
  // The history keeps its copy; the list in use gets steps of its own.
  auto copy = std::make_shared<steps::StepList>();
  copy->reserve(list->size());
  for (const auto& step : *list) copy->push_back(std::make_shared<steps::ClickStep>(*step));
  steps::replace_list(std::move(copy));
  seen_ = list;
  steps::refresh_step_list();
  steps::save_working_script();
}

void StepHistory::undo() {
  if (refused_as_busy()) return;
  look();  // a change whose look is still on its way comes first
  if (!stack_.canUndo()) {
    platform::window().set_status(tr("Nothing to undo.").toStdString());
    return;
  }
  stack_.undo();
  platform::window().set_status(tr("Undone: %1 steps.").arg(steps::step_count()).toStdString());
}

void StepHistory::redo() {
  if (refused_as_busy()) return;
  look();
  if (!stack_.canRedo()) {
    platform::window().set_status(tr("Nothing to redo.").toStdString());
    return;
  }
  stack_.redo();
  platform::window().set_status(tr("Redone: %1 steps.").arg(steps::step_count()).toStdString());
}

}  // namespace app
