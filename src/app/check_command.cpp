// tumblewick check FILE: what would stop or spoil a playback of a script,
// decided by the same functions that the run loop and the click performer use.

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/input.h"
#include "playback/preview_plan.h"
#include "playback/step_check.h"
#include "steps/number_text.h"
#include "steps/step_list.h"

namespace app {

int check_script(const std::string& file, platform::InputBackend& input) {
  if (!load_into_list(file)) return EXIT_USAGE;
  const auto steps = playback::copy_list(steps::current_list());
  const auto monitors = input.injector().screen_layout();
  if (monitors.empty())
    std::fputs(
        "tumblewick: the screen layout is unknown (no X display to ask), so no step was checked "
        "against the screens\n",
        stderr);

  std::string out;
  std::size_t problems = 0;
  std::size_t first_stop = 0;  // a step number; 0 for none
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (const auto& problem : playback::step_problems(steps[i], monitors)) {
      ++problems;
      if (problem.stops && first_stop == 0) first_stop = i + 1;
      out += "step " + steps::whole_number_text(static_cast<std::int64_t>(i) + 1) + ": " +
             problem.reason + "\n";
    }
  }
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return steps::whole_number_text(static_cast<std::int64_t>(n)) + " " + (n == 1 ? one : many);
  };
  int status = EXIT_DONE;
  if (steps.empty()) {
    out += "No steps: there is nothing to play.\n";
    status = EXIT_FAILED;
  } else if (first_stop) {
    out += "The playback would stop at step " +
           steps::whole_number_text(static_cast<std::int64_t>(first_stop)) + " (" +
           count(problems, "problem", "problems") + " in " + count(steps.size(), "step", "steps") +
           ").\n";
    status = EXIT_FAILED;
  } else if (problems) {
    out += "The playback would run to the end, but " +
           count(problems, "step clicks", "steps click") + " nothing (" +
           count(steps.size(), "step", "steps") + ").\n";
  } else {
    out += "The playback would run to the end: " + count(steps.size(), "step", "steps") +
           ", no problems.\n";
  }
  // Such steps are never checked against the screens: say which they are.
  std::vector<std::size_t> here;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    try {
      if (playback::at_pointer_of(steps[i])) here.push_back(i + 1);
    } catch (const playback::StepError&) {
      // Listed among the problems above.
    }
  }
  if (!here.empty())
    out += playback::steps_sentence(here, "clicks at the pointer", "click at the pointer") + ".\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return status;
}

}  // namespace app
