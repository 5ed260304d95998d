#pragma once
// The list's rows as text, all at once (the view makes each row when it
// shows it: steps/shown_list.h).

#include <string>
#include <vector>

#include "steps/click_step.h"

namespace steps {

// One row per step: "1. Left Click at (10, 20) - delay 0.5s". Reads the
// steps unguarded: call inside a with_list job, or on a list that no other
// thread can reach yet.
std::vector<std::string> step_rows(const StepList& list);

}  // namespace steps
