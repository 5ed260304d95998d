#include "playback/playback.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/services.h"
#include "playback/click_performer.h"
#include "steps/activity.h"
#include "steps/step_list.h"
#include "steps/texts.h"

namespace playback {
namespace {

constexpr double COUNTDOWN = 3.0;
constexpr double BREAK_CHANCE = 0.005;
constexpr double BREAK_SHORTEST = 10.0;
constexpr double BREAK_LONGEST = 30.0;

std::string error_status(const char* reason) {
  return steps::filled(steps::translated("Playback", "Playback stopped due to an error: %1"),
                       {reason});
}

// Held from the press that starts a playback until its worker's last act.
// is_playing alone cannot say this: a stop request clears it while the worker
// is still in a tick or a click.
std::atomic<bool> active{false};

struct IdleSignal {
  std::mutex mutex;
  std::condition_variable changed;
  PlaybackOutcome outcome;  // of the latest playback, under `mutex`
  std::string stop_shown;   // of the stop request to the playback under way, under `mutex`
};
// Never destroyed: the detached worker may still be signalling it while the
// process runs its exit handlers.
IdleSignal& idle_signal() {
  static auto* signal = new IdleSignal;
  return *signal;
}

void mark_idle(PlaybackOutcome outcome) {
  auto& signal = idle_signal();
  std::lock_guard lock(signal.mutex);
  signal.outcome = std::move(outcome);
  active = false;
  signal.changed.notify_all();
}

bool plays_forever(const steps::WholeNumber& count) {
  if (!count.fits) return count.value > 0;
  return count.value == 0;
}

bool runs_done(const steps::WholeNumber& count, std::int64_t run_number) {
  if (plays_forever(count)) return false;
  return run_number >= count.value;
}

std::string run_status(const steps::WholeNumber& count, std::int64_t run_number, double speed) {
  const std::string run = steps::whole_number_text(run_number);
  const std::string status =
      count.fits && count.value == 0
          ? steps::filled(
                steps::translated("Playback", "Playing run %1 (infinite - press Stop to end)"),
                {run})
          : steps::filled(steps::translated("Playback", "Playing run %1 of %2"), {run, count.text});
  if (speed == DEFAULT_SPEED) return status;
  //: The run status of a playback at another speed than 1: "Playing run 1 of 3 at 2×".
  return steps::filled(steps::translated("Playback", "%1 at %2×"), {status, speed_text(speed)});
}

double step_delay(const steps::StepPtr& step, std::size_t position) {
  try {
    return delay_of(copy_step(step));
  } catch (const StepError& e) {
    throw StepError(at_step(position, e.what()));
  }
}

void highlight(int row) {
  auto& window = platform::window();
  window.clear_selection();
  window.select_row(row);
  window.see_row(row);
}

void close_playback(const PlaybackOutcome& outcome) {
  steps::is_playing = false;
  platform::input().injector().release_held_keys();
  auto& window = platform::window();
  window.clear_selection();
  window.set_play_button_text(steps::translated("Playback", "Play"));
  // A failure keeps its status, and so does a stop shown with its reason.
  if (outcome.end == PlaybackEnd::failed || !outcome.reason.empty()) return;
  // A report that another operation showed meanwhile stays when it holds
  // either word, a recording's "Stopped. ..." above all; every other status
  // gives way. The words are looked for in the user's language too.
  const std::string status = window.status_text();
  const auto holds = [&status](const char* word) {
    return status.find(word) != std::string::npos ||
           status.find(steps::translated("Playback", word)) != std::string::npos;
  };
  //: A word that the translations of "Stopped. %1 clicks recorded." and
  //: "Stopped: the mouse was moved by hand." hold.
  const char* stopped_word = QT_TRANSLATE_NOOP("Playback", "Stopped");
  //: A word that the translation of "Playback stopped due to an error: %1" holds.
  const char* error_word = QT_TRANSLATE_NOOP("Playback", "error");
  if (!holds(stopped_word) && !holds(error_word))
    window.set_status(steps::translated("Playback", "Playback finished!"));
}

}  // namespace

void request_stop() {
  steps::is_playing = false;
  platform::clock().wake();
}

void request_stop(const std::string& shown) {
  {
    auto& signal = idle_signal();
    std::lock_guard lock(signal.mutex);
    if (active && signal.stop_shown.empty()) signal.stop_shown = shown;
  }
  request_stop();
}

bool exact_wait(double seconds) {
  if (!(seconds > 0.0)) return steps::is_playing;  // also ends a NaN wait before it starts
  auto& clock = platform::clock();
  const double deadline = clock.now() + seconds;
  const auto stopped = [] { return !steps::is_playing; };
  // The pointer has no event to wake a wait with: while the hand is watched,
  // the wait looks at it every HAND_LOOK seconds.
  while (watching_hand()) {
    const double look = clock.now() + HAND_LOOK;
    if (!(look < deadline)) break;
    if (clock.wait_until(look, stopped)) return false;
    check_hand();
  }
  return !clock.wait_until(deadline, stopped);
}

void playback_worker(steps::WholeNumber repeat_count) {
  auto& window = platform::window();
  forget_pointer();
  PlaybackOutcome outcome;
  try {
    window.set_status(steps::translated("Playback", "Starting in 3 seconds..."));
    exact_wait(COUNTDOWN);

    // Fixed for the whole playback, as the repeat count is.
    const double speed = speed_factor();
    std::int64_t run_number = 0;
    while (steps::is_playing) {
      ++run_number;
      const std::string status = run_status(repeat_count, run_number, speed);
      window.set_status(status);
      const steps::StepListPtr list = steps::current_list();
      for (std::size_t p = 0; p < steps::list_length(list); ++p) {
        const steps::StepPtr step = steps::step_at(list, p);
        if (!step) break;  // the list shrank since its length was read
        if (!steps::is_playing) break;
        highlight(static_cast<int>(p));

        if (window.random_breaks_var() && platform::random().uniform01() < BREAK_CHANCE) {
          window.set_status(steps::translated("Playback", "Taking a short random break..."));
          if (!exact_wait(platform::random().uniform(BREAK_SHORTEST, BREAK_LONGEST))) break;
          window.set_status(status);
        }

        double delay = step_delay(step, p);
        if (window.random_delay_var()) delay += platform::random().uniform01();
        if (!exact_wait(delay / speed)) break;

        try {
          perform_click(step);
        } catch (const StepError& e) {
          throw StepError(at_step(p, e.what()));
        }
      }
      if (runs_done(repeat_count, run_number)) break;
    }
    if (!steps::is_playing) {
      outcome.end = PlaybackEnd::stopped;
      {
        auto& signal = idle_signal();
        std::lock_guard lock(signal.mutex);
        outcome.reason = signal.stop_shown;
      }
      if (!outcome.reason.empty()) window.set_status(outcome.reason);
    }
  } catch (const HandOnMouse& e) {
    outcome = {PlaybackEnd::stopped, e.what()};  // a stop by the user, not a failure
    window.set_status(steps::translated("Playback", e.what()));
  } catch (const std::exception& e) {
    outcome = {PlaybackEnd::failed, e.what()};
    window.set_status(error_status(e.what()));
  }

  try {
    close_playback(outcome);
  } catch (...) {
    // The window failed in the closing steps; the playback must still end.
    steps::is_playing = false;
  }
  mark_idle(std::move(outcome));  // the last act: from here on a press may start a new playback
}

void play_button_clicked() {
  if (steps::is_playing.exchange(false)) {  // a stop request
    platform::clock().wake();
    return;
  }
  // A stop has been asked for but the worker has not reached its next check:
  // the button still reads "Stop", and this press asks nothing new.
  if (active) return;

  auto& window = platform::window();
  if (steps::step_count() == 0) {
    window.show_warning(steps::translated("Playback", "Nothing to play"),
                        steps::translated("Playback", "Record some clicks first!"));
    return;
  }
  const auto count = steps::parse_whole_number(window.repeat_entry_text());
  if (!count) {
    window.show_warning(steps::translated("Playback", "Invalid number"),
                        steps::translated("Playback", "Repeat count must be a number."));
    return;
  }
  if (const std::string pause_text = window.pause_entry_text(); !pause_text.empty()) {
    const auto pause = parse_pause(pause_text);
    if (!pause) {
      window.show_warning(steps::translated("Playback", "Invalid pause"),
                          steps::translated("Playback", PAUSE_RULE));
      return;
    }
    set_pause(*pause);
  }
  if (const std::string speed_text = window.speed_entry_text(); !speed_text.empty()) {
    const auto speed = parse_speed(speed_text);
    if (!speed) {
      window.show_warning(steps::translated("Playback", "Invalid speed"),
                          steps::translated("Playback", SPEED_RULE));
      return;
    }
    set_speed(*speed);
  }

  // The button and F9 may both get here at once; only one claims the playback.
  bool idle = false;
  if (!active.compare_exchange_strong(idle, true)) return;
  {
    auto& signal = idle_signal();
    std::lock_guard lock(signal.mutex);
    signal.stop_shown.clear();
  }
  steps::is_playing = true;
  window.set_play_button_text(steps::translated("Playback", "Stop"));
  try {
    std::thread(playback_worker, *count).detach();
  } catch (const std::system_error& e) {
    steps::is_playing = false;
    window.set_play_button_text(steps::translated("Playback", "Play"));
    window.set_status(error_status(e.what()));
    mark_idle({PlaybackEnd::failed, e.what()});
  }
}

bool playback_active() { return active; }

bool claim_playback() {
  bool idle = false;
  return active.compare_exchange_strong(idle, true);
}

void end_claim(PlaybackOutcome outcome) { mark_idle(std::move(outcome)); }

PlaybackOutcome last_outcome() {
  auto& signal = idle_signal();
  std::lock_guard lock(signal.mutex);
  return signal.outcome;
}

bool wait_until_idle(double timeout) {
  auto& signal = idle_signal();
  std::unique_lock lock(signal.mutex);
  return signal.changed.wait_for(lock, std::chrono::duration<double>(timeout),
                                 [] { return !active; });
}

}  // namespace playback
