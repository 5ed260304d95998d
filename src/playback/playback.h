#pragma once
// The Play toggle and the playback worker.

namespace playback {

// The Play button, and F9.
void play_button_clicked();

}  // namespace playback
