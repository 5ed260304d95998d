#pragma once
// What a preview of a script shows: every place that a playback would click,
// each with the numbers of the steps that click there, and the steps that it
// cannot show. Steps are read as the performer reads them.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/input.h"
#include "playback/step_check.h"
#include "steps/click_step.h"

namespace playback {

// A point (x0 == x1, y0 == y1, is_area false) or an area, with the step
// numbers (from 1, ascending) of every step that clicks exactly there.
struct PreviewMark {
  StepTarget target;
  std::vector<std::size_t> numbers;
};

// A drag: from its point (an area's centre) to its end.
struct PreviewDrag {
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::size_t number = 0;
};

struct PreviewPlan {
  std::size_t step_count = 0;
  std::vector<PreviewMark> marks;       // in the order of their first step
  std::vector<std::size_t> off_screen;  // step numbers whose point or area leaves every monitor
  std::vector<std::size_t> unplayable;  // step numbers without a point or area that can be clicked
  std::vector<std::size_t> at_pointer;  // step numbers that click wherever the pointer is
  std::vector<PreviewDrag> drags;       // in step order; their start is a mark too
  std::vector<std::size_t> scrolls;     // step numbers that turn the wheel
  std::vector<std::size_t> keys;        // step numbers that press keys, wherever the focus is
  std::vector<std::size_t> typing;      // step numbers that type text, wherever the focus is
  std::vector<platform::ScreenRect> monitors;  // the layout the marks were checked against
};

// Copies of the steps of a list, taken under the step list's lock.
std::vector<StepCopy> copy_list(const steps::StepListPtr& list);

PreviewPlan plan_preview(const std::vector<StepCopy>& steps,
                         const std::vector<platform::ScreenRect>& monitors);

// "3, 7, 12"; beyond `most` numbers, the first ones and "… (+N)".
std::string numbers_label(const std::vector<std::size_t>& numbers, std::size_t most = 6);

// "Step 4 is off-screen", "Steps 4 and 9 are off-screen",
// "Steps 4, 9 and 12 are off-screen"; a long list names the first ones and
// how many more. Empty for no steps.
std::string steps_sentence(const std::vector<std::size_t>& numbers, const std::string& one,
                           const std::string& many, std::size_t most = 12);
std::string off_screen_banner(const std::vector<std::size_t>& numbers);
// The banner's lines for the steps that scroll, press keys or type; one line
// for each kind that the plan has.
std::vector<std::string> action_banners(const PreviewPlan& plan);

}  // namespace playback
