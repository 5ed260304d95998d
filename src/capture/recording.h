#pragma once
// Recording the user's presses anywhere on the screen.

namespace capture {

// The Record button (triggered_by_mouse_click true) and F6 (false).
void record_button_clicked(bool triggered_by_mouse_click = true);
void start_recording();
void stop_recording(bool triggered_by_mouse_click);

// A delay as a step keeps it: the multiple of 0.01 nearest to the exact
// binary value, a tie going to the even one (0.125 gives 0.12).
double round_to_hundredths(double seconds);

// How many recording workers have not yet ended. A stopped recording's worker
// lives on for up to one 0.1 s tick while it stops its listeners.
int recording_workers_running();

}  // namespace capture
