#pragma once
// Undo and redo of the step list. Each edit of the list (steps/list_edits.h)
// becomes one command that holds what changed: the steps themselves, shared
// with the list, never a copy of the list. A recording is one command, the
// list it put in place at its start.

#include <QObject>
#include <QUndoStack>

#include "steps/list_edits.h"

namespace app {

class StepHistory final : public QObject {
  Q_OBJECT
public:
  explicit StepHistory(QObject* parent = nullptr);
  ~StepHistory() override;

  // Ctrl+Z and Ctrl+Shift+Z. Refused with the "Busy" warning while a
  // recording or a playback runs: either may be reading or growing the list.
  void undo();
  void redo();
  QUndoStack& stack() { return stack_; }

  // Takes an edit as a step of the history. This object's thread; edits from
  // other threads are posted here.
  void take(const steps::ListEdit& edit);

private:
  void drop_empty_top();

  QUndoStack stack_;
  int watch_id_ = 0;
};

}  // namespace app
