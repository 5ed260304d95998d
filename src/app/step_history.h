#pragma once
// Undo and redo of the step list. Every change to the list ends in a rebuild
// of its view (or a recording's stop); the history then compares the list
// with the one it last saw and keeps the pair as one step back.

#include <QObject>
#include <QUndoStack>

#include "steps/click_step.h"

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

  // Looks at the list now; a list that differs from the one last seen
  // becomes a step of the history. UI thread.
  void look();
  // Puts `list` in place as the current list, its view and the working
  // script file, as after any other change.
  void apply(const steps::StepListPtr& list);

private:
  QUndoStack stack_;
  steps::StepListPtr seen_;  // a copy of its own, untouched by later edits
};

}  // namespace app
