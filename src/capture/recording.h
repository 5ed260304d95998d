#pragma once
// Recording the user's presses anywhere on the screen.

namespace capture {

// The Record button (triggered_by_mouse_click true) and F6 (false).
void record_button_clicked(bool triggered_by_mouse_click = true);
void start_recording();
void stop_recording(bool triggered_by_mouse_click);

}  // namespace capture
