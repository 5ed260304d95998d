#pragma once
// The one setting read here: whether a playback stops when the user moves the
// mouse by hand. `stop_on_mouse_move` in group `playback` of
// $XDG_CONFIG_HOME/tumblewick/tumblewick.conf (~/.config when unset); off when
// the file or the key is missing.

namespace app {

bool stop_on_mouse_move_setting();

}  // namespace app
