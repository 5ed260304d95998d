#pragma once
// Editing the step list from the list view: delete, the edit dialog, and the
// drag reorder. Every handler runs on the UI thread.

#include <optional>

#include "platform/window.h"
#include "steps/click_step.h"

namespace steps {

void delete_selected_click();
// Also the list view's double-click.
void edit_selected_click();
// The edit dialog's Save for `step`: saved when the values were applied and
// the dialog may close; otherwise, after a warning that names it, the first
// entry that does not parse.
platform::EditSaveResult save_edit(const StepPtr& step, bool is_area,
                                   const platform::EditDialogValues& values);

// The drag row: set by each press on the list view, no row when it is empty.
extern std::optional<int> drag_index;
// A press of the left button on the list view; `y` in pixels from its top edge.
void on_drag_start(int y);
// Motion with the left button held after a press on the list view.
void on_drag_motion(int y);

}  // namespace steps
