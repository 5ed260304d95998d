#include "playback/playback.h"

namespace playback {

// Filled in by the playback work; until then this does nothing.
void play_button_clicked() {}

}  // namespace playback
