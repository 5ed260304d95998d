#pragma once
// Adding a step by picking a point or dragging an area on the screen.

namespace capture {

void pick_location_clicked();
void pick_area_clicked();

}  // namespace capture
