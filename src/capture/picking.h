#pragma once
// Adding a step by picking a point or dragging an area on the screen.

#include <functional>

#include "platform/input.h"

namespace capture {

// The handlers of pick_button and pick_area_button (UI thread).
void pick_location_clicked();
void pick_area_clicked();

// The handler of "Add Click at Pointer" (UI thread): appends a left click
// that plays wherever the pointer is, after 0.1 s.
void add_click_at_pointer_clicked();

// The same picks for another use than a step (the Clicker page): the point,
// or the area dragged (both ends included), goes to `picked` on the pick's
// thread; a cancelled pick calls nothing. The step list is untouched. Refused
// (false, with the same warning) while a recording or a playback runs.
bool pick_point_for(std::function<void(platform::ScreenPoint)> picked);
bool pick_area_for(std::function<void(platform::ScreenRect)> picked);

// How many pick workers have not yet ended.
int pick_workers_running();

}  // namespace capture
