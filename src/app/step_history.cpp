#include "app/step_history.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QUndoCommand>

#include "platform/services.h"
#include "steps/activity.h"
#include "steps/script_file.h"
#include "steps/step_list.h"

namespace app {

namespace {

bool refused_as_busy() {
  if (!steps::is_recording && !steps::is_playing) return false;
  platform::window().show_warning(StepHistory::tr("Busy").toStdString(),
                                  StepHistory::tr("Stop recording/playback first.").toStdString());
  return true;
}

// One edit, undone and done again through the list's own operations, whose
// edits the history then leaves alone. A command whose list is no longer the
// current one (a later change the history never saw, the end of the
// program) does nothing and leaves the stack.
class ListEditCommand final : public QUndoCommand {
public:
  explicit ListEditCommand(steps::ListEdit edit) : edit_(std::move(edit)) {}

  // The change has already happened when it is pushed.
  void redo() override {
    if (!done_) {
      done_ = true;
      return;
    }
    act(false);
  }
  void undo() override { act(true); }

  // A recording's list that is as empty as the one it replaced: the
  // recording recorded nothing, and there is nothing to undo.
  bool changes_nothing() const {
    return edit_.kind == steps::ListEdit::Kind::replaced && steps::list_length(edit_.list) == 0 &&
           steps::list_length(edit_.old_list) == 0;
  }

private:
  void act(bool back) {
    using Kind = steps::ListEdit::Kind;
    const steps::ListEdit& e = edit_;
    if (changes_nothing()) {
      setObsolete(true);
      return;
    }
    const steps::StepListPtr now = steps::current_list();
    const bool replaced = e.kind == Kind::replaced;
    if (now != (replaced && !back ? e.old_list : e.list)) {
      setObsolete(true);
      return;
    }
    bool applied = true;
    steps::without_history([&] {
      switch (e.kind) {
        case Kind::replaced: steps::replace_list(back ? e.old_list : e.list); break;
        case Kind::inserted:
        case Kind::removed:
          if (back == (e.kind == Kind::inserted))
            applied = steps::remove_step_at(e.position).has_value();
          else
            applied = steps::insert_step_at(e.position, e.step);
          break;
        case Kind::swapped: applied = steps::swap_steps(e.position, e.other); break;
        case Kind::moved:
          applied = back ? steps::move_step(e.other, e.position)
                         : steps::move_step(e.position, e.other);
          break;
        case Kind::changed:
          applied = steps::change_step(e.step, back ? *e.before : *e.after);
          break;
        case Kind::tail:
        case Kind::shown: break;
      }
    });
    if (!applied) {
      setObsolete(true);
      return;
    }
    steps::save_working_script();
  }

  steps::ListEdit edit_;
  bool done_ = false;
};

}  // namespace

StepHistory::StepHistory(QObject* parent) : QObject(parent) {
  QPointer<StepHistory> self(this);
  QThread* home = thread();
  watch_id_ = steps::watch_list([self, home](const steps::ListEdit& edit) {
    if (!edit.undoable) return;
    if (QThread::currentThread() == home) {
      if (self) self->take(edit);
      return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, edit] {
          if (self) self->take(edit);
        },
        Qt::QueuedConnection);
  });
}

StepHistory::~StepHistory() { steps::unwatch_list(watch_id_); }

void StepHistory::take(const steps::ListEdit& edit) {
  using Kind = steps::ListEdit::Kind;
  if (!edit.undoable || edit.kind == Kind::tail || edit.kind == Kind::shown) return;
  if (edit.kind == Kind::replaced) {
    // Putting an empty list in place of an empty one (a recording that
    // recorded nothing) changes nothing the user could undo.
    if (edit.list == edit.old_list) return;
  }
  // An empty step left behind by a recording that recorded nothing goes first.
  drop_empty_top();
  stack_.push(new ListEditCommand(edit));
}

void StepHistory::drop_empty_top() {
  while (stack_.canUndo()) {
    const auto* top = dynamic_cast<const ListEditCommand*>(stack_.command(stack_.index() - 1));
    if (!top || !top->changes_nothing()) return;
    stack_.undo();  // obsolete: it leaves the stack and changes nothing
  }
}

void StepHistory::undo() {
  if (refused_as_busy()) return;
  // Edits from other threads whose post is still on its way come first.
  QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
  drop_empty_top();
  if (!stack_.canUndo()) {
    platform::window().set_status(tr("Nothing to undo.").toStdString());
    return;
  }
  stack_.undo();
  platform::window().set_status(tr("Undone: %1 steps.").arg(steps::step_count()).toStdString());
}

void StepHistory::redo() {
  if (refused_as_busy()) return;
  QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
  if (!stack_.canRedo()) {
    platform::window().set_status(tr("Nothing to redo.").toStdString());
    return;
  }
  stack_.redo();
  platform::window().set_status(tr("Redone: %1 steps.").arg(steps::step_count()).toStdString());
}

}  // namespace app
