#include "playback/player.h"

#include <chrono>
#include <system_error>

#include "platform/services.h"
#include "steps/activity.h"
#include "steps/texts.h"

namespace playback {

Player& Player::instance() {
  static auto* player = new Player;
  return *player;
}

bool Player::claim() {
  bool idle = false;
  if (!active_.compare_exchange_strong(idle, true)) return false;
  std::lock_guard lock(mutex_);
  stop_shown_.clear();
  return true;
}

bool Player::start(const PlaybackOptions& options, std::string* failure) {
  // The button and F9 may both get here at once; only one claims the playback.
  if (!claim()) return false;
  // The last worker has made its last act; what is left of its thread ends now.
  std::jthread last;
  {
    std::lock_guard lock(mutex_);
    last = std::move(worker_);
  }
  if (last.joinable()) last.join();
  steps::is_playing = true;
  auto& window = platform::window();
  window.set_play_button_text(steps::translated("Playback", "Stop"));
  try {
    std::lock_guard lock(mutex_);
    worker_ = std::jthread(playback_worker, options);
    return true;
  } catch (const std::system_error& e) {
    steps::is_playing = false;
    window.set_play_button_text(steps::translated("Playback", "Play"));
    if (failure) *failure = e.what();
    mark_idle({PlaybackEnd::failed, e.what()});
    return false;
  }
}

void Player::request_stop() {
  steps::is_playing = false;
  {
    std::lock_guard lock(mutex_);
    worker_.request_stop();
  }
  platform::clock().wake();
}

void Player::request_stop(const std::string& shown) {
  {
    std::lock_guard lock(mutex_);
    if (active_ && stop_shown_.empty()) stop_shown_ = shown;
  }
  request_stop();
}

std::string Player::stop_shown() {
  std::lock_guard lock(mutex_);
  return stop_shown_;
}

void Player::mark_idle(PlaybackOutcome outcome) {
  std::lock_guard lock(mutex_);
  outcome_ = std::move(outcome);
  active_ = false;
  idle_.notify_all();
}

PlaybackOutcome Player::last_outcome() {
  std::lock_guard lock(mutex_);
  return outcome_;
}

bool Player::wait_until_idle(double timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, std::chrono::duration<double>(timeout), [this] { return !active_; });
}

}  // namespace playback
