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
#include "playback/player.h"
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

void request_stop() { Player::instance().request_stop(); }

void request_stop(const std::string& shown) { Player::instance().request_stop(shown); }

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

void playback_worker(std::stop_token stop, PlaybackOptions options) {
  auto& window = platform::window();
  auto& player = Player::instance();
  const steps::WholeNumber& repeat_count = options.repeat_count;
  const auto playing = [&stop] { return steps::is_playing && !stop.stop_requested(); };
  forget_pointer();
  PlaybackOutcome outcome;
  try {
    window.set_status(steps::translated("Playback", "Starting in 3 seconds..."));
    exact_wait(COUNTDOWN);

    // Fixed for the whole playback, as the repeat count is.
    const double speed = speed_factor();
    std::int64_t run_number = 0;
    while (playing()) {
      ++run_number;
      const std::string status = run_status(repeat_count, run_number, speed);
      window.set_status(status);
      const steps::StepListPtr list = steps::current_list();
      for (std::size_t p = 0; p < steps::list_length(list); ++p) {
        const steps::StepPtr step = steps::step_at(list, p);
        if (!step) break;  // the list shrank since its length was read
        if (!playing()) break;
        emit player.stepStarted(static_cast<int>(p));

        if (options.random_breaks && platform::random().uniform01() < BREAK_CHANCE) {
          window.set_status(steps::translated("Playback", "Taking a short random break..."));
          if (!exact_wait(platform::random().uniform(BREAK_SHORTEST, BREAK_LONGEST))) break;
          window.set_status(status);
        }

        double delay = step_delay(step, p);
        if (options.random_delay) delay += platform::random().uniform01();
        if (!exact_wait(delay / speed)) break;

        try {
          perform_click(step, options.deviation);
        } catch (const StepError& e) {
          throw StepError(at_step(p, e.what()));
        }
      }
      if (runs_done(repeat_count, run_number)) break;
    }
    if (!playing()) {
      outcome.end = PlaybackEnd::stopped;
      outcome.reason = player.stop_shown();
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
  emit player.finished(outcome);
  player.mark_idle(std::move(outcome));  // the last act: from here on a press may start anew
}

void play_button_clicked() {
  auto& player = Player::instance();
  if (steps::is_playing) {  // a stop request
    player.request_stop();
    return;
  }
  // A stop has been asked for but the worker has not reached its next check:
  // the button still reads "Stop", and this press asks nothing new.
  if (player.active()) return;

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

  // The window's switches are read here, once: the worker never reads a
  // widget back.
  PlaybackOptions options;
  options.repeat_count = *count;
  options.deviation = window.deviation_var();
  options.random_delay = window.random_delay_var();
  options.random_breaks = window.random_breaks_var();
  std::string failure;
  if (!player.start(options, &failure) && !failure.empty())
    window.set_status(error_status(failure.c_str()));
}

bool playback_active() { return Player::instance().active(); }

bool claim_playback() { return Player::instance().claim(); }

void end_claim(PlaybackOutcome outcome) { Player::instance().mark_idle(std::move(outcome)); }

PlaybackOutcome last_outcome() { return Player::instance().last_outcome(); }

bool wait_until_idle(double timeout) { return Player::instance().wait_until_idle(timeout); }

}  // namespace playback
