#pragma once
// Turns one step into injected input: the point (fixed, drawn inside the
// step's area, or wherever the pointer is), an optional small random offset,
// and the action's sequence (clicks, a held button, a drag, the wheel, keys or
// text), each operation followed by the pause.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "playback/step_check.h"
#include "steps/click_step.h"
#include "steps/texts.h"

namespace playback {

// The status of a playback that the user ended by taking the mouse.
inline constexpr const char* HAND_STATUS = QT_TRANSLATE_NOOP(
    "Playback", "Stopped: the mouse was moved by hand.");

// Raised before an injected operation when the pointer is more than 20 pixels
// from where the performer last put it, while stop_on_mouse_move is on.
class HandOnMouse : public std::runtime_error {
public:
  HandOnMouse();
};

// Whether the performer watches for a hand on the mouse; off unless asked for.
void set_stop_on_mouse_move(bool on);
bool stop_on_mouse_move();
// Forgets where the pointer was put: each playback starts afresh.
void forget_pointer();
// Whether a hand on the mouse can be told now: the watch is on and the
// performer has put the pointer somewhere since it last forgot.
bool watching_hand();
// Throws HandOnMouse when the pointer is farther than 20 pixels from where
// the performer last put it; does nothing unless watching_hand().
void check_hand();
// How often a wait looks at the pointer while the hand is watched.
inline constexpr double HAND_LOOK = 0.004;

// The pause after each injected operation, in seconds from 0 to 1; 0.1
// unless set. Some applications miss a click that comes too soon after the
// pointer moved. Read at each operation, so a change applies from the next.
inline constexpr double DEFAULT_PAUSE = 0.1;
void set_pause(double seconds);
double pause_seconds();
// A pause typed by the user: a number of seconds from 0 to 1.
std::optional<double> parse_pause(std::string_view text);
inline constexpr const char* PAUSE_RULE = QT_TRANSLATE_NOOP(
    "Playback", "Pause must be a number of seconds from 0 to 1.");

// The playback speed, from 0.1 to 10; 1 unless set. Every wait of a step (its
// delay, the Random Delay extra, a hold, a drag's glide) is divided by it; the
// pause after each operation, the countdown and the random breaks are not,
// since they are there for the applications and for looking human. A
// playback reads it at its start; a hold or a glide at its step.
inline constexpr double DEFAULT_SPEED = 1.0;
inline constexpr double SLOWEST_SPEED = 0.1;
inline constexpr double FASTEST_SPEED = 10.0;
void set_speed(double speed);
double speed_factor();
// A speed typed by the user: a number from 0.1 to 10.
std::optional<double> parse_speed(std::string_view text);
inline constexpr const char* SPEED_RULE = QT_TRANSLATE_NOOP(
    "Playback", "Speed must be a number from 0.1 to 10.");
// The speed as the status line shows it: 2, 0.5, 1.25.
std::string speed_text(double speed);

// One of -5..-1 or 1..5, each equally likely.
int get_deviation();

// Injects the step's action and returns after the pause that follows the last
// operation; a stop request ends that last pause early. A step with
// `at_pointer` true clicks where the pointer is and never moves it. A held
// button and a drag wait on the playback clock, so that a stop ends them at
// once, and let the button go on every way out. Throws StepError (a step that
// cannot be played, or whose point or area lies off every monitor, before anything is injected),
// HandOnMouse, or the injector's InputError; a modifier that the sequence pressed is released
// before a failure leaves.
void perform_click(const steps::StepPtr& step);

}  // namespace playback
