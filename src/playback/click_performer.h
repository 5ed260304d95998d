#pragma once
// Turns one step into injected input: the point (fixed, or drawn inside the
// step's area), an optional small random offset, and one of the seven action
// sequences, each operation followed by a 0.1 s pause.

#include <stdexcept>

#include "steps/click_step.h"

namespace playback {

// A step that cannot be performed (a missing or non-whole coordinate, a
// reversed area). Raised before anything is injected.
class StepError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One of -5..-1 or 1..5, each equally likely.
int get_deviation();

// Injects the step's action and returns after the pause that follows the last
// operation. Throws StepError, or the injector's InputError; a modifier that
// the sequence pressed is released before a failure leaves.
void perform_click(const steps::StepPtr& step);

}  // namespace playback
