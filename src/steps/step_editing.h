#pragma once
// Editing the step list from the list view: delete, the edit dialog, and the
// drag reorder. Every handler runs on the UI thread.

namespace steps {

void delete_selected_click();
void edit_selected_click();
// A press of the left button on the list view; `y` in pixels from its top edge.
void on_drag_start(int y);
// Motion with the left button held after a press on the list view.
void on_drag_motion(int y);

}  // namespace steps
