#pragma once
// The list view's rows, made apart from showing them, so that a large list's
// rows can be made off the UI thread.

#include <string>
#include <vector>

#include "steps/click_step.h"

namespace steps {

// One row per step: "1. Left Click at (10, 20) - delay 0.5s". Reads the
// steps unguarded: call inside a with_list job, or on a list that no other
// thread can reach yet.
std::vector<std::string> step_rows(const StepList& list);

// Shows `rows` in place of the list view's rows, keeping the scroll fraction;
// no row is selected afterwards. UI thread.
void show_step_rows(const std::vector<std::string>& rows);

}  // namespace steps
