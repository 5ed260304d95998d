#pragma once
// What playing a step needs of it, and why a step cannot be played. The run
// loop and the click performer decide with these functions, and so does the
// script check, so that the check never disagrees with a playback.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "steps/click_step.h"

namespace playback {

// A step that cannot be played. The message is a clause about the step that
// reads on after its number: "step 4 has no delay_before_this_click".
class StepError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The members that playing a step reads, copied so that the work on them
// happens without the lock.
struct StepCopy {
  bool is_area = false;
  std::optional<steps::Value> area, x, y, delay, at_pointer;
  std::string action;
  const steps::Action* row = nullptr;  // the action's row of the table; none for an unknown name
  // Only those that the action reads are copied.
  std::optional<steps::Value> amount, hold, to, keys, text;
};

// Copies under the step list's lock.
StepCopy copy_step(const steps::StepPtr& step);
// Reads the members unguarded: call inside a with_list job, or on a step that
// no other thread can reach.
StepCopy copy_members(const steps::ClickStep& step);

// The step's delay in seconds. Throws StepError when it is missing or not a
// number. A whole number beyond 64 bits stands for its value.
double delay_of(const StepCopy& step);

// Where a step clicks: every whole point from (x0, y0) to (x1, y1), both ends
// included; a point step's is one point.
struct StepTarget {
  bool is_area = false;
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Throws StepError for a missing or non-whole coordinate, or a reversed area.
StepTarget target_of(const StepCopy& step);

// Whether the step clicks wherever the pointer is (`at_pointer` true); its
// point or area is then not used. Throws StepError when `at_pointer` is there
// and is not true or false.
bool at_pointer_of(const StepCopy& step);

// What the action does beyond its point, read from the step's members.
struct ActionMembers {
  int amount = 1;     // notches of a scroll
  double hold = 0.0;  // seconds between press and release; 0 for a plain click
  bool has_to = false;
  std::int64_t to_x = 0, to_y = 0;  // the end of a drag
  platform::KeyCombination keys;
  std::string text;
};

// Throws StepError, with a reason that names the action and says what it
// needs ("Drag needs to.x and to.y"), for a member that is missing or wrong,
// and with the injectors' own reason for a text that no key types.
ActionMembers action_members(const StepCopy& step, const steps::Action& action);

// Why a drag would end off every monitor, or nothing when it ends on one or
// is no drag.
std::optional<std::string> drag_end_reason(const ActionMembers& members,
                                           const std::vector<platform::ScreenRect>& monitors);

// Why an action type injects nothing, or nothing when it is one of the table's.
std::optional<std::string> unknown_action_reason(const StepCopy& step);

// Why clicking the target would miss every monitor, or nothing when every
// point of it lies on one. With no monitors known only points beyond the
// pointer's coordinate range are refused.
std::optional<std::string> off_screen_reason(const StepTarget& target,
                                             const std::vector<platform::ScreenRect>& monitors);

// Whether one point lies on a monitor (or, with none known, within range).
bool on_screen(std::int64_t x, std::int64_t y, const std::vector<platform::ScreenRect>& monitors);

// A delay longer than this is no pause a script means: the playback would
// sit in it for days, or for ever past platform::NEVER_SECONDS.
inline constexpr double LONGEST_DELAY = 24 * 60 * 60;

// One problem that would stop, hold up or spoil a playback of a step.
struct StepProblem {
  std::string reason;     // reads on after "step N"
  bool stops;             // the playback would end at it; otherwise the step injects nothing
  bool holds_up = false;  // the playback would wait at it for more than a day, never ending
};

// Every problem of a step, in the order a playback meets them: its delay,
// its point or area, its action, the screens. Playback stops at the first
// problem that stops it, so a step has at most one of those; a delay that
// holds the playback up comes before it.
std::vector<StepProblem> step_problems(const StepCopy& step,
                                       const std::vector<platform::ScreenRect>& monitors);

// "step 4 " followed by the reason: the text of a failure at a position
// counted from 0. A reason that is a sentence of its own ("at_pointer must
// be ...", "Drag needs ...") follows a colon instead.
std::string at_step(std::size_t position, const std::string& reason);

}  // namespace playback
