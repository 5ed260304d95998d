#include "capture/recording.h"

namespace capture {

// Filled in by the recording work; until then these do nothing.
void record_button_clicked(bool) {}
void start_recording() {}
void stop_recording(bool) {}

}  // namespace capture
