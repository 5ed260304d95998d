#pragma once
// Adding a step by picking a point or dragging an area on the screen.

namespace capture {

// The handlers of pick_button and pick_area_button (UI thread).
void pick_location_clicked();
void pick_area_clicked();

// The handler of "Add Click at Pointer" (UI thread): appends a left click
// that plays wherever the pointer is, after 0.1 s.
void add_click_at_pointer_clicked();

// How many pick workers have not yet ended.
int pick_workers_running();

}  // namespace capture
