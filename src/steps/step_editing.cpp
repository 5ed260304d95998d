#include "steps/step_editing.h"

namespace steps {

// Filled in by the step editing work; until then these do nothing.
void delete_selected_click() {}
void edit_selected_click() {}
void on_drag_start(int) {}
void on_drag_motion(int) {}

}  // namespace steps
