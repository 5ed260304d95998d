#include "capture/recording.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "capture/step_recorder.h"
#include "platform/services.h"
#include "steps/activity.h"
#include "steps/number_text.h"
#include "steps/script_file.h"
#include "steps/step_list.h"

namespace capture {

namespace {

using platform::Key;
using platform::Listen;
using platform::MouseButton;

constexpr std::array SHIFT_KEYS{Key::shift, Key::shift_l, Key::shift_r};
constexpr std::array CTRL_KEYS{Key::ctrl, Key::ctrl_l, Key::ctrl_r};
constexpr std::array ALT_KEYS{Key::alt, Key::alt_l, Key::alt_r, Key::alt_gr};

constexpr double tick_seconds = 0.1;

template <std::size_t N>
bool in_family(const std::array<Key, N>& family, Key key) {
  return std::find(family.begin(), family.end(), key) != family.end();
}

// One recording, shared by its worker and its listeners' callbacks so that a
// callback still under way when the listeners stop finds it intact.
struct Recording {
  // Cleared by the stop of this recording or the start of a later one. A
  // worker of a stopped recording can outlive the stop by one tick, and a new
  // recording may start meanwhile and set is_recording again: its presses
  // must not reach this recording's callbacks too.
  std::atomic<bool> active{true};
  // Asked for by the user: the keys typed meanwhile become steps.
  bool keys = false;
  // What the status says when no key is recorded after all.
  const char* clicks_status = CLICKS_STATUS;
  // A capture layer passes a click on when the button comes up, so motion
  // while a button is held says nothing there.
  bool sees_drags = true;
  std::vector<platform::KeyCombination> unrecorded;
  std::unique_ptr<StepRecorder> recorder;  // made by the worker before its listeners
};

// The recording that presses go to. The start's test-and-set of is_recording
// and the making of its Recording happen together under this lock, and so do
// the stop's exchange and the clearing of `active`, so that a start and a stop
// racing from the button and F6 can never leave a live Recording that no stop
// will reach. Held only for those few memory operations.
std::mutex switch_lock;
// Held by a stop from the moment it ends the recording until its steps are
// written, so that a process about to end can wait for that write.
// Recursive: the toolkit may end the process from within the stop itself.
std::recursive_timed_mutex stop_writing;
std::shared_ptr<Recording> current_recording;
std::function<std::vector<platform::KeyCombination>()> keys_not_recorded;

std::atomic<int> workers_running{0};

void on_key_press(ModifierState& state, Key key) {
  if (in_family(SHIFT_KEYS, key))
    state.shift = true;
  else if (in_family(CTRL_KEYS, key))
    state.ctrl = true;
  else if (in_family(ALT_KEYS, key))
    state.alt = true;
}

// One value per family: with both Shift keys down, the release of either one
// makes shift false.
void on_key_release(ModifierState& state, Key key) {
  if (in_family(SHIFT_KEYS, key))
    state.shift = false;
  else if (in_family(CTRL_KEYS, key))
    state.ctrl = false;
  else if (in_family(ALT_KEYS, key))
    state.alt = false;
}

// Whether a recorded press lies inside a rectangle of the screen. A step of
// the wheel or the keys has a point too, where the pointer rested.
bool landed_on(const steps::ClickStep& step, const platform::ScreenRect& rect) {
  if (!step.contains("button")) return false;
  const steps::Value* x = step.find("x");
  const steps::Value* y = step.find("y");
  if (!x || !y || !x->is_int() || !y->is_int()) return false;
  return x->as_int() >= rect.x && x->as_int() < std::int64_t{rect.x} + rect.width &&
         y->as_int() >= rect.y && y->as_int() < std::int64_t{rect.y} + rect.height;
}

bool is_key_step(const steps::ClickStep& step, const std::string& keys) {
  const steps::Value* action = step.find("action_type");
  const steps::Value* pressed = step.find("keys");
  return action && action->is_string() && action->as_string() == "Key" && pressed &&
         pressed->is_string() && pressed->as_string() == keys;
}

bool still_current(const Recording& recording) { return recording.active && steps::is_recording; }

// Every callback ends here: a step added or changed shows in the list view.
Listen shown(bool changed) {
  if (changed) platform::ui().call(steps::refresh_step_list);
  return Listen::go_on;
}

Listen on_click(Recording& recording, int x, int y, MouseButton button, bool pressed, double time) {
  if (!still_current(recording)) return Listen::go_on;
  if (pressed) return shown(recording.recorder->on_press(x, y, button, time));
  // Through a capture layer the application got a short click where the
  // button went down, whatever the hand did after: so is it recorded.
  if (!recording.sees_drags) return Listen::go_on;
  return shown(recording.recorder->on_release(x, y, button, time));
}

void recording_worker(std::shared_ptr<Recording> recording) {
  // Counted up by start_recording; counted down as the worker's last act.
  struct CountedOut {
    ~CountedOut() { --workers_running; }
  } counted;

  const double start_time = platform::clock().now();
  // A Type or Key step keeps where the pointer was, for readers that expect
  // every step to have a point; until the first mouse event that is here.
  const std::optional<platform::ScreenPoint> pointer =
      recording->keys ? platform::input().injector().pointer_position() : std::nullopt;
  recording->recorder = std::make_unique<StepRecorder>(recording->active, start_time, pointer,
                                                       recording->unrecorded);

  std::string failure;
  std::unique_ptr<platform::Listener> mouse_listener;
  std::unique_ptr<platform::Listener> keyboard_state_listener;
  std::unique_ptr<platform::Listener> typing_listener;
  try {
    platform::MouseHandlers handlers;
    handlers.on_click = [recording](int x, int y, MouseButton button, bool pressed, double time) {
      return on_click(*recording, x, y, button, pressed, time);
    };
    // Motion tells when a held button began to drag.
    if (recording->sees_drags) {
      handlers.on_move = [recording](int x, int y) {
        if (still_current(*recording)) recording->recorder->on_move(x, y, platform::now());
        return Listen::go_on;
      };
    }
    handlers.on_scroll = [recording](int x, int y, platform::ScrollDirection direction,
                                     double time) {
      if (!still_current(*recording)) return Listen::go_on;
      return shown(recording->recorder->on_scroll(x, y, direction, time));
    };
    mouse_listener = platform::input().listen_mouse(std::move(handlers));
  } catch (const platform::InputError& error) {
    failure = error.what();
  }
  try {
    keyboard_state_listener = platform::input().listen_keys(
        {[recording](Key key) {
           on_key_press(recording->recorder->modifier_state, key);
           return Listen::go_on;
         },
         [recording](Key key) {
           on_key_release(recording->recorder->modifier_state, key);
           return Listen::go_on;
         }});
  } catch (const platform::InputError& error) {
    if (failure.empty()) failure = error.what();
  }
  // Nothing about keys leaves a listener unless the user asked for keys.
  if (recording->keys) {
    try {
      typing_listener = platform::input().listen_typing([recording](const platform::TypedKey& key) {
        if (!still_current(*recording)) return Listen::go_on;
        return shown(recording->recorder->on_typed(key));
      });
    } catch (const platform::InputError& error) {
      // The status must not claim that keys are recorded when none are.
      if (still_current(*recording))
        platform::window().set_status(steps::translated("Recording", recording->clicks_status));
      if (failure.empty()) failure = error.what();
    }
  }
  // Without its listeners the recording still runs, without steps, until it
  // is stopped; the status line keeps its usual text and the reason goes to a
  // notice so the user knows why no step appears.
  if (!failure.empty()) platform::window().show_notice(failure);

  while (still_current(*recording)) platform::clock().sleep_for(tick_seconds);
  recording->active = false;

  if (mouse_listener) mouse_listener->stop();
  if (keyboard_state_listener) keyboard_state_listener->stop();
  if (typing_listener) typing_listener->stop();
  mouse_listener.reset();  // waits for a callback under way
  keyboard_state_listener.reset();
  typing_listener.reset();
}

// Ends the recording under way, if any: false when there was none.
bool end_current_recording() {
  std::lock_guard lock(switch_lock);
  if (!steps::is_recording.exchange(false)) return false;
  if (current_recording) current_recording->active = false;
  current_recording.reset();
  return true;
}

}  // namespace

bool keep_recording_before_abort() {
  // A stop under way writes the steps itself: its write is waited for, a
  // while, and the process ends right after whether or not it came.
  std::unique_lock writing(stop_writing, std::defer_lock);
  static_cast<void>(writing.try_lock_for(std::chrono::seconds(2)));
  return end_current_recording() && steps::write_working_script_quietly();
}

void set_keys_not_recorded(std::function<std::vector<platform::KeyCombination>()> keys) {
  std::lock_guard lock(switch_lock);
  keys_not_recorded = std::move(keys);
}

double round_to_hundredths(double seconds) {
  // Printing with two decimals rounds the exact binary value correctly;
  // multiplying by 100 first would round twice and get halves wrong.
  char text[400];
  const auto printed = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed,
                                     2);
  if (printed.ec != std::errc{}) return seconds;
  double rounded = seconds;
  std::from_chars(text, printed.ptr, rounded);
  return rounded;
}

int recording_workers_running() { return workers_running; }

void record_button_clicked(bool triggered_by_mouse_click) {
  if (steps::is_recording) {
    stop_recording(triggered_by_mouse_click);
  } else {
    start_recording();
  }
}

void start_recording() {
  // A Wayland desktop that lets no program see other programs' clicks:
  // nothing starts, and the status line says where steps come from instead.
  const platform::RecordingReach reach = platform::input().recording_reach();
  if (reach == platform::RecordingReach::none) {
    std::string status = steps::translated("Recording", WAYLAND_RECORDING_STATUS);
    if (const std::string hint = platform::input().recording_hint(); !hint.empty())
      status += " " + hint;
    platform::window().set_status(status);
    return;
  }
  auto recording = std::make_shared<Recording>();
  const bool keys = platform::window().record_keys_var();
  recording->keys = keys;
  if (reach == platform::RecordingReach::clicks) {
    recording->clicks_status = WAYLAND_CAPTURE_STATUS;
    recording->sees_drags = false;
  }
  if (keys) {
    std::function<std::vector<platform::KeyCombination>()> unrecorded;
    {
      std::lock_guard lock(switch_lock);
      unrecorded = keys_not_recorded;
    }
    if (unrecorded) recording->unrecorded = unrecorded();
  }
  {
    std::lock_guard lock(switch_lock);
    bool idle = false;
    if (!steps::is_recording.compare_exchange_strong(idle, true)) return;
    if (current_recording) current_recording->active = false;
    current_recording = recording;
  }
  // A playback under way keeps the old list; only later users see the new one.
  // The new list and the emptied view go together on the UI thread: from F6,
  // a load carried out between the two would stay in the list but vanish
  // from the view.
  platform::ui().call([] {
    steps::replace_list(std::make_shared<steps::StepList>());
    platform::window().remove_all_rows();
  });
  auto& window = platform::window();
  if (reach == platform::RecordingReach::clicks) {
    static std::atomic<bool> limits_told{false};
    if (!limits_told.exchange(true))
      window.show_notice(steps::translated("Recording", WAYLAND_CAPTURE_NOTE));
    // A capture layer sees no key: the worker's try of the typing listener
    // tells why in a notice.
    window.set_status(steps::translated("Recording", WAYLAND_CAPTURE_STATUS));
  } else {
    window.set_status(steps::translated("Recording", keys ? KEYS_STATUS : CLICKS_STATUS));
  }
  window.set_record_button_text(steps::translated("Recording", "Stop Recording"));
  ++workers_running;
  std::thread(recording_worker, std::move(recording)).detach();
}

RecordingOutcome stop_recording(bool triggered_by_mouse_click,
                                const std::optional<platform::KeyCombination>& stopped_by) {
  std::unique_lock writing(stop_writing);
  if (!end_current_recording()) return {};
  auto& window = platform::window();
  // A mouse press on the button was recorded before the button acted on it;
  // a press of Space on the focused button, a screen reader's action and F6
  // made no step. So the last step goes only when it is that press. The
  // rectangle is read first: the list's lock is never held across the UI.
  const std::optional<platform::ScreenRect> button = triggered_by_mouse_click
                                                         ? window.record_button_rect()
                                                         : std::nullopt;
  const std::string stop_keys = stopped_by ? platform::combination_text(*stopped_by) : "";
  bool dropped = false;
  if (button || stopped_by) {
    steps::with_list([&](steps::StepList& list) {
      if (list.empty()) return;
      if ((button && landed_on(*list.back(), *button)) ||
          (stopped_by && is_key_step(*list.back(), stop_keys))) {
        list.pop_back();
        dropped = true;
      }
    });
  }
  // Written before the window hears of it: a stop because the display went
  // away may be the window's last act.
  const std::size_t count = steps::step_count();
  const bool saved = steps::write_working_script();
  writing.unlock();
  if (dropped) platform::ui().call(steps::refresh_step_list);
  steps::note_list_change();
  window.set_record_button_text(steps::translated("Recording", "Record"));
  //: The status keeps the word for "Stopped" that the playback's end looks for.
  window.set_status(steps::filled(steps::translated("Recording", "Stopped. %1 clicks recorded."),
                                  {steps::whole_number_text(static_cast<std::int64_t>(count))}));
  return {true, count, saved};
}

}  // namespace capture
