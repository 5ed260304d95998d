#pragma once
// The Play toggle and the playback worker.

#include <string>

#include "steps/number_text.h"

namespace playback {

// How a playback ended. `stopped` is a stop request (Stop, F9, a signal to
// the command line) or a hand on the mouse; `failed` an error in a step or in
// the input, with its reason.
enum class PlaybackEnd { finished, stopped, failed };
struct PlaybackOutcome {
  PlaybackEnd end = PlaybackEnd::finished;
  std::string reason;  // the failure, or the reason a stop was shown with
};

// The Play button, and F9. While a playback is under way a press is a stop
// request; otherwise it checks the list and the repeat count and starts the
// worker. A press that comes after a stop request but before the old worker
// has ended starts nothing: two workers would share one stop flag.
void play_button_clicked();

// The body of the playback thread, started by play_button_clicked once it has
// claimed the playback. A count of 0 plays until stopped; a count beyond the
// 64-bit range (fits false) as well, unless it is negative.
void playback_worker(steps::WholeNumber repeat_count);

// A stop request from anywhere: clears is_playing and ends a wait under way
// at once. Safe from any thread.
void request_stop();
// The same, and the playback that it ends says `shown` as its end in place of
// "Playback finished!": what cut the run short (a signal, the stop key).
void request_stop(const std::string& shown);

// Waits `seconds` to a deadline read from the clock, or until a stop request;
// returns at once for 0 or less, or NaN, and waits for a stop request alone
// when infinite. Returns whether the wait ran to its end. With the hand watch
// on, a hand on the mouse ends it too, with HandOnMouse.
bool exact_wait(double seconds);

// True from the press that starts a playback until its worker has ended.
bool playback_active();

// Waits up to `timeout` seconds of real time for the playback worker to end;
// returns whether none is under way.
bool wait_until_idle(double timeout);

// How the latest playback ended; set before it counts as ended.
PlaybackOutcome last_outcome();

// For another kind of playback (the window's clicker): claims the one
// playback that may be under way, as a Play press does; false while one is
// under way or still ending. end_claim, its last act, gives it back with the
// outcome.
bool claim_playback();
void end_claim(PlaybackOutcome outcome);

}  // namespace playback
