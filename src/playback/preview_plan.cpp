/*
 * Sorts the steps of a list into what a preview shows, and words the step numbers for labels and
 * banners. copy_list takes the copies inside one with_list call; plan_preview then works from
 * those copies and the monitors alone, and the text functions turn its number lists into
 * sentences. Step numbers count from 1 and stay in ascending order throughout.
 */
#include "playback/preview_plan.h"

#include <optional>
#include <unordered_map>

#include "steps/number_text.h"
#include "steps/step_list.h"
#include "steps/texts.h"

namespace playback {
namespace {

// Two steps share a mark only when all five fields match, so an area and a point with the same
// coordinates stay apart.
struct TargetKey {
  StepTarget t;
  friend bool operator==(const TargetKey& a, const TargetKey& b) {
    return a.t.is_area == b.t.is_area && a.t.x0 == b.t.x0 && a.t.y0 == b.t.y0 && a.t.x1 == b.t.x1 &&
           a.t.y1 == b.t.y1;
  }
};

// Has to read no field that the comparison ignores, or equal targets could hash apart and get
// separate marks.
struct TargetHash {
  std::size_t operator()(const TargetKey& k) const {
    std::size_t h = k.t.is_area ? 0x9e3779b97f4a7c15ull : 0;
    for (std::int64_t v : {k.t.x0, k.t.y0, k.t.x1, k.t.y1})
      h = (h ^ static_cast<std::size_t>(v)) * 0x100000001b3ull + (h >> 29);
    return h;
  }
};

std::string number_text(std::size_t n) {
  return steps::whole_number_text(static_cast<std::int64_t>(n));
}

}  // namespace

std::vector<StepCopy> copy_list(const steps::StepListPtr& list) {
  std::vector<StepCopy> copies;
  if (!list) return copies;
  steps::with_list([&](steps::StepList&) {
    copies.reserve(list->size());
    for (const auto& step : *list) copies.push_back(copy_members(*step));
  });
  return copies;
}

PreviewPlan plan_preview(const std::vector<StepCopy>& steps,
                         const std::vector<platform::ScreenRect>& monitors) {
  PreviewPlan plan;
  plan.step_count = steps.size();
  plan.monitors = monitors;
  std::unordered_map<TargetKey, std::size_t, TargetHash> index;
  index.reserve(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::size_t number = i + 1;
    const steps::Action* action = steps[i].row;
    // Key and text steps leave before any target is read: they have no point, so bad coordinates
    // in one cannot make it unplayable here.
    if (action && action->kind == steps::ActionKind::key) {
      plan.keys.push_back(number);
      continue;
    }
    if (action && action->kind == steps::ActionKind::type) {
      plan.typing.push_back(number);
      continue;
    }
    StepTarget target;
    std::optional<ActionMembers> members;
    try {
      // Read before the pointer test, so a step at the pointer whose action members are bad lands
      // in unplayable. One that passes is listed in at_pointer alone, with no mark, drag or wheel
      // entry.
      if (action) members = action_members(steps[i], *action);
      if (at_pointer_of(steps[i])) {
        plan.at_pointer.push_back(number);
        continue;
      }
      target = target_of(steps[i]);
    } catch (const StepError&) {
      plan.unplayable.push_back(number);
      continue;
    }
    if (action && action->kind == steps::ActionKind::scroll) plan.scrolls.push_back(number);
    if (members && members->has_to) {
      // The drag is drawn from the middle of the target, halves dropped: an area from 10 to 21
      // starts it at 15. Playback draws a random point in the area instead.
      plan.drags.push_back({target.x0 + (target.x1 - target.x0) / 2,
                            target.y0 + (target.y1 - target.y0) / 2, members->to_x, members->to_y,
                            number});
      if (drag_end_reason(*members, monitors)) plan.off_screen.push_back(number);
    }
    // A drag may already be listed for its end. Numbers only grow, so a look at the last entry is
    // enough to keep step 4 from appearing twice when both its ends are off-screen.
    if (off_screen_reason(target, monitors) &&
        (plan.off_screen.empty() || plan.off_screen.back() != number))
      plan.off_screen.push_back(number);
    // The map holds positions in plan.marks, and the size before the push is the position of a new
    // mark. With steps 1 and 3 on one point and step 2 elsewhere, the marks hold {1, 3} and {2}.
    // Off-screen targets get a mark too.
    const auto [it, added] = index.try_emplace(TargetKey{target}, plan.marks.size());
    if (added) plan.marks.push_back({target, {}});
    plan.marks[it->second].numbers.push_back(number);
  }
  return plan;
}

// With at most 3 shown, steps 1 to 5 read "1, 2, 3, … (+2)"; no numbers give an empty label.
std::string numbers_label(const std::vector<std::size_t>& numbers, std::size_t most) {
  std::string label;
  const std::size_t shown = numbers.size() > most ? most : numbers.size();
  for (std::size_t i = 0; i < shown; ++i) {
    if (i) label += ", ";
    label += number_text(numbers[i]);
  }
  if (numbers.size() > shown) label += ", \u2026 (+" + number_text(numbers.size() - shown) + ")";
  return label;
}

std::string steps_sentence(const std::vector<std::size_t>& numbers, const std::string& one,
                           const std::string& many, std::size_t most) {
  if (numbers.empty()) return {};
  //: %1 is a step's number, %2 what is said of it ("is off-screen").
  if (numbers.size() == 1)
    return steps::filled(steps::translated("PreviewPlan", "Step %1 %2"),
                         {number_text(numbers[0]), one});
  std::string list;
  // At least two numbers are left here. The loop stops before the last one, which "and" joins: 1,
  // 2, 3 becomes "1, 2 and 3". With most at 3, five numbers become "1, 2, 3, and 2 more".
  if (numbers.size() <= most) {
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
      if (i) list += ", ";
      list += number_text(numbers[i]);
    }
    list = steps::filled(steps::translated("PreviewPlan", "%1 and %2"),
                         {list, number_text(numbers.back())});
  } else {
    for (std::size_t i = 0; i < most; ++i) {
      if (i) list += ", ";
      list += number_text(numbers[i]);
    }
    //: %1 lists the first step numbers, %2 counts the others.
    list = steps::filled(steps::translated("PreviewPlan", "%1, and %2 more"),
                         {list, number_text(numbers.size() - most)});
  }
  //: %1 lists step numbers, %2 what is said of them ("are off-screen").
  return steps::filled(steps::translated("PreviewPlan", "Steps %1 %2"), {list, many});
}

std::string off_screen_banner(const std::vector<std::size_t>& numbers) {
  return steps_sentence(numbers, steps::translated("PreviewPlan", "is off-screen"),
                        steps::translated("PreviewPlan", "are off-screen"));
}

std::vector<std::string> action_banners(const PreviewPlan& plan) {
  std::vector<std::string> lines;
  // Takes the untranslated words and looks them up at each call, so the banners follow the
  // language in use. An empty list adds no line.
  const auto add = [&lines](const std::vector<std::size_t>& numbers, const char* one,
                            const char* many) {
    if (numbers.empty()) return;
    lines.push_back(steps_sentence(numbers, steps::translated("PreviewPlan", one),
                                   steps::translated("PreviewPlan", many)));
  };
  add(plan.scrolls, QT_TRANSLATE_NOOP("PreviewPlan", "turns the wheel"),
      QT_TRANSLATE_NOOP("PreviewPlan", "turn the wheel"));
  add(plan.keys, QT_TRANSLATE_NOOP("PreviewPlan", "presses keys, wherever the focus is"),
      QT_TRANSLATE_NOOP("PreviewPlan", "press keys, wherever the focus is"));
  add(plan.typing, QT_TRANSLATE_NOOP("PreviewPlan", "types text, wherever the focus is"),
      QT_TRANSLATE_NOOP("PreviewPlan", "type text, wherever the focus is"));
  return lines;
}

}  // namespace playback
