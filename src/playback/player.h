#pragma once
// The one playback of the program: its worker thread, what it was started
// with, and how it ended. The window reads its fields once, at Play, into
// PlaybackOptions; the worker never reads a widget back. Progress and the end
// come back as signals: stepStarted on the worker's thread (a window shows
// the latest row at its own pace, so the run never waits for it) and finished
// with the outcome as a value.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "playback/playback.h"

namespace playback {

class Player final : public QObject {
  Q_OBJECT
public:
  // Never destroyed: a worker may still be ending while the process runs its
  // exit handlers.
  static Player& instance();

  // Claims the playback and starts the worker; false when one is under way
  // (the button and F9 may both get here at once) or the thread would not
  // start, with the reason in `failure`.
  bool start(const PlaybackOptions& options, std::string* failure = nullptr);
  // Claims the playback for a run of another kind (the window's clicker),
  // which ends it with mark_idle; false when one is under way.
  bool claim();
  // A stop request from anywhere: ends a wait under way at once.
  void request_stop();
  // The same, with the line that the run's end shows for it ("Stopped: F9
  // pressed."); the first such line of a playback is kept.
  void request_stop(const std::string& shown);
  std::string stop_shown();
  // True from the start until the worker's last act.
  bool active() const { return active_; }
  bool wait_until_idle(double timeout);
  PlaybackOutcome last_outcome();

  // The worker's last act: from here on a start may begin a new playback.
  void mark_idle(PlaybackOutcome outcome);

signals:
  // The step at `row` is next; on the worker's thread, which goes on at once.
  void stepStarted(int row);
  // On the worker's thread, after the window has been told the end.
  void finished(playback::PlaybackOutcome outcome);

private:
  Player() = default;

  std::atomic<bool> active_{false};
  std::mutex mutex_;
  std::condition_variable idle_;
  PlaybackOutcome outcome_;  // of the latest playback, under `mutex_`
  std::string stop_shown_;   // of the stop request to the playback under way, under `mutex_`
  std::jthread worker_;      // under `mutex_`: a stop may come from any thread
};

}  // namespace playback
