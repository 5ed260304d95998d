#include "playback/step_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/clock.h"
#include "platform/quoted_text.h"
#include "platform/typed_text.h"
#include "steps/number_text.h"
#include "steps/step_list.h"

namespace playback {
namespace {

std::string text(std::int64_t value) { return steps::whole_number_text(value); }

// A value as a failure shows it: a text in quotes, so that "9" and 9 differ,
// and anything long cut short.
std::string shown(const steps::Value& value) {
  if (value.is_string()) return platform::quoted(value.as_string());
  return platform::quoted(steps::value_text(value), "");
}

// A whole number beyond 64 bits stands for its value; one beyond the double
// range waits forever or not at all, by its sign.
double big_integer_seconds(const steps::BigInteger& big) {
  double seconds = 0.0;
  const char* first = big.digits.data();
  const char* last = first + big.digits.size();
  const auto [end, ec] = std::from_chars(first, last, seconds);
  // from_chars leaves `seconds` at 0.0 when the value is out of range, so the infinity has to be
  // chosen here. For a whole number out of range can only mean too large: a 1 with 400 zeros gives
  // infinity, the same with a minus gives -infinity.
  if (ec == std::errc::result_out_of_range || end != last) {
    const bool negative = !big.digits.empty() && big.digits.front() == '-';
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  return seconds;
}

// `noun` comes with its article: "an x", "an area x0".
std::int64_t whole(const steps::Value* value, const std::string& name, const std::string& noun) {
  // `name` serves the missing case and `noun` the others: null gives "has no x", while the text
  // "9" gives "has an x that is not a whole number ("9")".
  if (!value) throw StepError("has no " + name);
  if (value->is_int()) return value->as_int();
  if (value->is_big_int()) throw StepError("has " + noun + " out of range (" + shown(*value) + ")");
  throw StepError("has " + noun + " that is not a whole number (" + shown(*value) + ")");
}

// Serves an area's corners and the `to` of a drag alike. A missing value, one that is not an
// object and an object without the name all give null. The pointer leads into the StepCopy, so it
// must not outlive it.
const steps::Value* corner(const std::optional<steps::Value>& area, std::string_view name) {
  if (!area || !area->is_object()) return nullptr;
  return area->as_object().find(name);
}

const steps::Value* member(const std::optional<steps::Value>& value) {
  return value ? &*value : nullptr;
}

// The right and bottom edges lie outside: with x 0 and width 1920, 1919 is inside and 1920 is not.
// The sums are made in 64 bits so that they cannot overflow an int.
bool inside(std::int64_t x, std::int64_t y, const platform::ScreenRect& m) {
  return x >= m.x && y >= m.y && x < std::int64_t{m.x} + m.width &&
         y < std::int64_t{m.y} + m.height;
}

bool in_pointer_range(std::int64_t v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

std::string point_text(std::int64_t x, std::int64_t y) {
  return "(" + text(x) + ", " + text(y) + ")";
}

}  // namespace

// An `area` member wins over x and y, which are then not copied. `row` points into the constant
// ACTIONS table, so it stays valid however long the copy lives.
StepCopy copy_members(const steps::ClickStep& step) {
  StepCopy copy;
  copy.is_area = steps::is_area_step(step);
  auto take = [&](std::string_view name) -> std::optional<steps::Value> {
    if (const steps::Value* v = step.find(name)) return *v;
    return std::nullopt;
  };
  if (copy.is_area) {
    copy.area = take("area");
  } else {
    copy.x = take("x");
    copy.y = take("y");
  }
  copy.delay = take("delay_before_this_click");
  copy.at_pointer = take("at_pointer");
  copy.action = steps::action_of(step);
  // The old actions read no more than before: a large script of clicks is
  // copied as fast as ever.
  copy.row = steps::find_action(copy.action);
  // An unknown name has no row, so none of its action members are copied; step_problems reports it
  // by that null row.
  if (const steps::Action* action = copy.row) {
    switch (action->kind) {
      case steps::ActionKind::click:
        if (steps::can_hold(*action)) copy.hold = take("hold");
        break;
      case steps::ActionKind::scroll: copy.amount = take("amount"); break;
      case steps::ActionKind::drag:
        copy.hold = take("hold");
        copy.to = take("to");
        break;
      case steps::ActionKind::key: copy.keys = take("keys"); break;
      case steps::ActionKind::type: copy.text = take("text"); break;
    }
  }
  return copy;
}

StepCopy copy_step(const steps::StepPtr& step) {
  StepCopy copy;
  steps::with_list([&](steps::StepList&) { copy = copy_members(*step); });
  return copy;
}

// Sign and size are not tested: a negative, infinite or NaN delay is handed on as it is.
double delay_of(const StepCopy& step) {
  if (!step.delay) throw StepError("has no delay_before_this_click");
  const steps::Value& delay = *step.delay;
  if (delay.is_float()) return delay.as_float();
  if (delay.is_int()) return static_cast<double>(delay.as_int());
  if (delay.is_big_int()) return big_integer_seconds(std::get<steps::BigInteger>(delay.data));
  throw StepError("has a delay_before_this_click that is not a number (" + shown(delay) + ")");
}

// Coordinates are read in a fixed order, x before y, and the first bad one decides the message.
// Equal ends are allowed: an area from 10 to 10 is one column wide.
StepTarget target_of(const StepCopy& step) {
  StepTarget target;
  target.is_area = step.is_area;
  if (step.is_area) {
    target.x0 = whole(corner(step.area, "x0"), "area x0", "an area x0");
    target.y0 = whole(corner(step.area, "y0"), "area y0", "an area y0");
    target.x1 = whole(corner(step.area, "x1"), "area x1", "an area x1");
    target.y1 = whole(corner(step.area, "y1"), "area y1", "an area y1");
    // A reversed range has no whole number to draw.
    if (target.x0 > target.x1)
      throw StepError("has an area whose x0 " + text(target.x0) + " is greater than its x1 " +
                      text(target.x1));
    if (target.y0 > target.y1)
      throw StepError("has an area whose y0 " + text(target.y0) + " is greater than its y1 " +
                      text(target.y1));
  } else {
    target.x0 = target.x1 = whole(member(step.x), "x", "an x");
    target.y0 = target.y1 = whole(member(step.y), "y", "a y");
  }
  return target;
}

// The message starts with "at_pointer " because at_step looks for that prefix to choose its colon.
bool at_pointer_of(const StepCopy& step) {
  if (!step.at_pointer) return false;
  if (!step.at_pointer->is_bool()) throw StepError("at_pointer must be true or false");
  return std::get<bool>(step.at_pointer->data);
}

ActionMembers action_members(const StepCopy& step, const steps::Action& action) {
  ActionMembers members;
  const std::string name(action.name);
  switch (action.kind) {
    case steps::ActionKind::click:
    case steps::ActionKind::drag:
      if (step.hold && steps::can_hold(action)) {
        const steps::Value& hold = *step.hold;
        double seconds = std::numeric_limits<double>::quiet_NaN();
        if (hold.is_float()) seconds = hold.as_float();
        if (hold.is_int()) seconds = static_cast<double>(hold.as_int());
        // Written so that NaN fails it too.
        if (!(seconds >= 0.0 && seconds <= steps::LONGEST_HOLD))
          throw StepError(name + " needs a hold of 0 to 60 seconds, not " + shown(hold));
        members.hold = seconds;
      }
      if (action.kind == steps::ActionKind::drag) {
        const steps::Value* to_x = corner(step.to, "x");
        const steps::Value* to_y = corner(step.to, "y");
        if (!to_x || !to_y) throw StepError(name + " needs to.x and to.y");
        if (!to_x->is_int() || !to_y->is_int())
          throw StepError(name + " needs to.x and to.y as whole numbers, not " + shown(*to_x) +
                          " and " + shown(*to_y));
        members.has_to = true;
        members.to_x = to_x->as_int();
        members.to_y = to_y->as_int();
      }
      break;
    case steps::ActionKind::scroll:
      if (step.amount) {
        const steps::Value& amount = *step.amount;
        if (!amount.is_int() || amount.as_int() < 1 || amount.as_int() > steps::MOST_NOTCHES)
          throw StepError(name + " needs an amount that is a whole number from 1 to 100, not " +
                          shown(amount));
        members.amount = static_cast<int>(amount.as_int());
      }
      break;
    case steps::ActionKind::key: {
      if (!step.keys || !step.keys->is_string())
        throw StepError(name + " needs keys, such as \"Ctrl+S\"" +
                        (step.keys ? ", not " + shown(*step.keys) : std::string()));
      auto parsed = platform::parse_combination(step.keys->as_string());
      if (!parsed.combination)
        throw StepError(name + " cannot press " + shown(*step.keys) + ": " + parsed.error);
      members.keys = std::move(*parsed.combination);
      break;
    }
    case steps::ActionKind::type:
      if (!step.text || !step.text->is_string() || step.text->as_string().empty())
        throw StepError(
            name + " needs a text to type" +
            (step.text && !step.text->is_string() ? ", not " + shown(*step.text) : std::string()));
      members.text = step.text->as_string();
      // Every injector refuses such a text before it types anything; refused
      // here it is refused by the script check too, in the same words.
      try {
        platform::typed_characters(members.text);
      } catch (const platform::InputError& e) {
        std::string reason = e.what();
        if (!reason.empty() && reason.back() == '.') reason.pop_back();
        throw StepError(reason);
      }
      break;
  }
  return members;
}

std::optional<std::string> drag_end_reason(const ActionMembers& members,
                                           const std::vector<platform::ScreenRect>& monitors) {
  // has_to is set for drags only, so the members of another action may be passed and give no
  // reason.
  if (!members.has_to || on_screen(members.to_x, members.to_y, monitors)) return std::nullopt;
  return "ends its drag at " + point_text(members.to_x, members.to_y) +
         ", which is outside every screen";
}

std::optional<std::string> unknown_action_reason(const StepCopy& step) {
  if (step.row) return std::nullopt;
  return "has the action type \"" + step.action +
         "\", which is not one of the action types: nothing is played";
}

bool on_screen(std::int64_t x, std::int64_t y, const std::vector<platform::ScreenRect>& monitors) {
  // The range test stands before the test for no monitors, so a point beyond the int range is
  // refused even when the layout is unknown.
  if (!in_pointer_range(x) || !in_pointer_range(y)) return false;
  if (monitors.empty()) return true;
  return std::any_of(monitors.begin(), monitors.end(),
                     [&](const platform::ScreenRect& m) { return inside(x, y, m); });
}

std::optional<std::string> off_screen_reason(const StepTarget& t,
                                             const std::vector<platform::ScreenRect>& monitors) {
  bool covered = true;
  if (!t.is_area) {
    covered = on_screen(t.x0, t.y0, monitors);
  } else if (!in_pointer_range(t.x0) || !in_pointer_range(t.y0) || !in_pointer_range(t.x1) ||
             !in_pointer_range(t.y1)) {
    // Ends beyond the int range must be dealt with before the cells are built: adding 1 to the
    // largest 64-bit value would overflow. With no monitors known, this is the one way an area is
    // refused.
    covered = false;
  } else if (!monitors.empty()) {
    // The monitors' edges cut the area into cells that lie wholly on one
    // monitor or wholly off every one; the area is covered when each cell is.
    std::vector<std::int64_t> xs{t.x0, t.x1 + 1}, ys{t.y0, t.y1 + 1};
    // Both lists end one past the area, so neighbouring entries bound a half-open cell. Only edges
    // inside the area are added, as others would not cut it.
    for (const auto& m : monitors) {
      for (std::int64_t v : {std::int64_t{m.x}, std::int64_t{m.x} + m.width})
        if (v > t.x0 && v <= t.x1) xs.push_back(v);
      for (std::int64_t v : {std::int64_t{m.y}, std::int64_t{m.y} + m.height})
        if (v > t.y0 && v <= t.y1) ys.push_back(v);
    }
    std::sort(xs.begin(), xs.end());
    // Monitors side by side share an edge, which would otherwise leave a cell of no width.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // A cell's top left point stands for the whole cell. For x 1900 to 1950 and a monitor from 0
    // with width 1920, xs is 1900, 1920, 1951: the cell at 1900 is on it, the one at 1920 needs a
    // second monitor there.
    for (std::size_t i = 0; covered && i + 1 < xs.size(); ++i)
      for (std::size_t j = 0; covered && j + 1 < ys.size(); ++j)
        covered = on_screen(xs[i], ys[j], monitors);
  }
  if (covered) return std::nullopt;
  if (!t.is_area) return "at " + point_text(t.x0, t.y0) + " is outside every screen";
  return "has an area from " + point_text(t.x0, t.y0) + " to " + point_text(t.x1, t.y1) +
         " that is not wholly on the screens";
}

std::vector<StepProblem> step_problems(const StepCopy& step,
                                       const std::vector<platform::ScreenRect>& monitors) {
  std::vector<StepProblem> problems;
  try {
    if (const double delay = delay_of(step); delay > LONGEST_DELAY)
      problems.push_back(
          {"a delay of " + shown(*step.delay) + " s would " +
               (delay > platform::NEVER_SECONDS ? "never end" : "last longer than a day"),
           false, true});
    const bool here = at_pointer_of(step);
    const steps::Action* action = step.row;
    // Keys and text go to the focus: such a step needs no point.
    const bool pointed = !action || steps::uses_point(*action);
    const StepTarget target = here || !pointed ? StepTarget{} : target_of(step);
    if (auto reason = unknown_action_reason(step)) {
      problems.push_back({*reason, false});  // nothing injected, so no screen test
      return problems;
    }
    const ActionMembers members = action_members(step, *action);
    if (pointed && !here) {  // wherever the pointer is lies on a screen
      if (auto reason = off_screen_reason(target, monitors)) {
        problems.push_back({*reason, true});
        return problems;
      }
    }
    if (auto reason = drag_end_reason(members, monitors)) problems.push_back({*reason, true});
  } catch (const StepError& e) {
    problems.push_back({e.what(), true});
  }
  return problems;
}

// The prefix must be the whole word "at_pointer ": an off-screen point's reason starts with "at ("
// and has to read on without a colon. Rewording a message's first word can change the form chosen
// here.
std::string at_step(std::size_t position, const std::string& reason) {
  const std::string step = "step " + text(static_cast<std::int64_t>(position) + 1);
  // The reasons about an action's members begin with the action's name.
  if (reason.rfind("at_pointer ", 0) == 0 ||
      (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z'))
    return step + ": " + reason;
  return step + " " + reason;
}

}  // namespace playback
