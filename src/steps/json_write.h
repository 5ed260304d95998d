#pragma once
// The script writer: two spaces per level, ": " after member names, "[]" and
// "{}" for empty containers, pure ASCII, no line break at the end.

#include <string>

#include "steps/click_step.h"
#include "steps/json_value.h"

namespace steps {

// A value written at level 0.
std::string write_json(const Value& value);

// A step list as a script file's text: an array of the step objects.
std::string write_script(const StepList& steps);

}  // namespace steps
