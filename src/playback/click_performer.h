#pragma once
// Turns one step into injected input: the point (fixed, or drawn inside the
// step's area), an optional small random offset, and one of the seven action
// sequences, each operation followed by a 0.1 s pause.

#include <stdexcept>

#include "playback/step_check.h"
#include "steps/click_step.h"

namespace playback {

// The status of a playback that the user ended by taking the mouse.
inline constexpr const char* HAND_STATUS = "Stopped: the mouse was moved by hand.";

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

// One of -5..-1 or 1..5, each equally likely.
int get_deviation();

// Injects the step's action and returns after the pause that follows the last
// operation. Throws StepError (a step that cannot be played, or whose point
// or area lies off every monitor, before anything is injected), HandOnMouse,
// or the injector's InputError; a modifier that the sequence pressed is
// released before a failure leaves.
void perform_click(const steps::StepPtr& step);

}  // namespace playback
