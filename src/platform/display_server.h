#pragma once
// The display server that the environment names: whether it answers, asked
// before the toolkit opens it (Qt aborts with a core dump on a display that
// is not there), and the one end of the process when it goes away.

#include <string>

namespace platform {

// Why no X server answers at DISPLAY ("cannot open the display :249: no X
// server answers there"), or empty when one does.
std::string x_display_problem();

// The same for the Wayland compositor that WAYLAND_DISPLAY names.
std::string wayland_display_problem();

// Runs once, first, when the display goes away, on whichever thread learns
// it: it may write files but must make no call to the display, which is gone
// (a call would come back here). Set once, before the toolkit starts.
using DisplayLostHook = void (*)();
void set_display_lost_hook(DisplayLostHook hook);

// Ends the process with status 1 after the hook and the line "tumblewick:
// lost the display NAME". Several threads learn of the loss at once (the
// toolkit's, each listener's): the first ends the process and the others wait
// for it, so that no second exit runs the static destructors under the first.
[[noreturn]] void end_for_lost_display(const std::string& display_name);

// The toolkit puts handlers of its own over Xlib's, and its handler for a
// lost connection calls exit() from whichever thread met it while the others
// run on. Called once the toolkit is up, this puts the program's back: a lost
// connection ends the process through end_for_lost_display, and a protocol
// error on the toolkit's own connection still goes to the toolkit.
void reclaim_xlib_handlers();

}  // namespace platform
