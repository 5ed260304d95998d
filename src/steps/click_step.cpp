/*
 * Finds an action's table row by its exact name and reads a step's action type and form.
 */
#include "steps/click_step.h"

#include <utility>

#include "platform/services.h"
#include "steps/number_text.h"

namespace steps {

const Action* find_action(std::string_view name) {
  for (const Action& action : ACTIONS)
    if (action.name == name) return &action;
  return nullptr;
}

std::string action_of(const ClickStep& step) {
  const Value* action = step.find("action_type");
  if (!action) return "Left Click";
  if (action->is_string()) return action->as_string();
  return value_text(*action);
}

// Presence alone decides, whatever value `area` holds.
bool is_area_step(const ClickStep& step) { return step.contains("area"); }

}  // namespace steps
