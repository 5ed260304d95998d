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
  const auto monitors = input.injector().screen_layout();
  if (monitors.empty())
    std::fputs(
        "tumblewick: the screen layout is unknown (no X display to ask), so no step was checked "
        "against the screens\n",
        stderr);

  std::string out;
  std::size_t problems = 0;
  std::size_t first_stop = 0;  // a step number; 0 for none
  std::size_t first_hold = 0;  // a step whose delay holds the playback up; 0 for none
  std::size_t step_count = 0;
  // Steps that click at the pointer are never checked against the screens.
  std::vector<std::size_t> here;
  // One step copied at a time: a copy of every step would cost a large
  // script as much memory again. Nothing else runs, so the lock is free.
  steps::with_list([&](steps::StepList& list) {
    step_count = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const playback::StepCopy step = playback::copy_members(*list[i]);
      for (const auto& problem : playback::step_problems(step, monitors)) {
        ++problems;
        if (problem.stops && first_stop == 0) first_stop = i + 1;
        if (problem.holds_up && first_hold == 0) first_hold = i + 1;
        out += "step " + steps::whole_number_text(static_cast<std::int64_t>(i) + 1) + ": " +
               problem.reason + "\n";
      }
      try {
        if (playback::at_pointer_of(step)) here.push_back(i + 1);
      } catch (const playback::StepError&) {
        // Listed among the problems above.
      }
    }
  });
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return steps::whole_number_text(static_cast<std::int64_t>(n)) + " " + (n == 1 ? one : many);
  };
  int status = EXIT_DONE;
  if (step_count == 0) {
    out += "No steps: there is nothing to play.\n";
    status = EXIT_FAILED;
  } else if (first_hold && (!first_stop || first_hold <= first_stop)) {
    // The wait comes before the step's click, and so before whatever stops it.
    out += "The playback would wait at step " +
           steps::whole_number_text(static_cast<std::int64_t>(first_hold)) +
           " for more than a day (" + count(problems, "problem", "problems") + " in " +
           count(step_count, "step", "steps") + ").\n";
    status = EXIT_FAILED;
  } else if (first_stop) {
    out += "The playback would stop at step " +
           steps::whole_number_text(static_cast<std::int64_t>(first_stop)) + " (" +
           count(problems, "problem", "problems") + " in " + count(step_count, "step", "steps") +
           ").\n";
    status = EXIT_FAILED;
  } else if (problems) {
    out += "The playback would run to the end, but " +
           count(problems, "step clicks", "steps click") + " nothing (" +
           count(step_count, "step", "steps") + ").\n";
  } else {
    out += "The playback would run to the end: " + count(step_count, "step", "steps") +
           ", no problems.\n";
  }
  // Such steps are never checked against the screens: say which they are.
  if (!here.empty())
    out += playback::steps_sentence(here, "clicks at the pointer", "click at the pointer") + ".\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return status;
}

}  // namespace app
