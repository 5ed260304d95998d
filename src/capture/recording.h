#pragma once
// Recording the user's presses anywhere on the screen.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/key_combination.h"
#include "steps/texts.h"

namespace capture {

// The status while a recording runs. A recording of keys says so all along:
// a password typed meanwhile lands in the file, which is therefore written
// for the user alone.
inline constexpr const char* CLICKS_STATUS = QT_TRANSLATE_NOOP(
    "Recording", "Recording... click around, then press Stop Recording");
inline constexpr const char* KEYS_STATUS = QT_TRANSLATE_NOOP(
    "Recording",
    "Recording clicks and keys... click around, then press Stop Recording. What "
    "you type, passwords included, is saved in a file only you can read.");

// What Record and F6 say in a native Wayland session, where nothing is recorded.
inline constexpr const char* WAYLAND_RECORDING_STATUS = QT_TRANSLATE_NOOP(
    "Recording",
    "Recording other applications needs an X11 session. On Wayland, add steps with Pick "
    "Location or Pick Area.");

// What Record and F6 say on a Wayland desktop that records through the
// capture layer, where a recording sees clicks only.
inline constexpr const char* WAYLAND_CAPTURE_STATUS = QT_TRANSLATE_NOOP(
    "Recording", "Recording clicks (Wayland)... press Stop Recording or F6");
// Said once per run, at the first such recording.
inline constexpr const char* WAYLAND_CAPTURE_NOTE = QT_TRANSLATE_NOOP(
    "Recording",
    "On this Wayland desktop Tumblewick records through a transparent layer over the screen "
    "that takes each click and passes it on when the button comes up. Clicks and double "
    "clicks are recorded; drags, long presses and clicks into open menus are not: a drag "
    "arrives as a click at its start, a long press as a short click, and a click on an open "
    "menu only closes it. Hover and tooltips do not reach the applications while recording.");

// How a stop ended the recording: whether there was one to stop, the steps
// it kept, and whether they were written to the working script file.
struct RecordingOutcome {
  bool stopped = false;
  std::size_t steps = 0;
  bool saved = false;
};

// The Record button (triggered_by_mouse_click true, however the button was
// pressed: mouse, keyboard or assistive technology) and F6 (false).
void record_button_clicked(bool triggered_by_mouse_click = true);
// Records keys too when the window's "Record Keys" switch is on and the
// desktop lets a listener see every key.
void start_recording();
// A stop by the button drops the last step when it is the press that landed
// on the button (its point inside the button's on-screen rectangle); a stop
// from the keyboard or a screen reader made no press, and F6 drops nothing.
// `stopped_by` is a key combination that stopped the recording in a way the
// key listener could see first (Ctrl+C in the terminal): a last Key step of
// it goes.
RecordingOutcome stop_recording(bool triggered_by_mouse_click,
                                const std::optional<platform::KeyCombination>& stopped_by = {});

// For a process that the toolkit is about to end (its fatal error, as when
// the compositor goes away): a recording under way ends and its steps are
// written to the working script file as a stop writes them, without a word
// to the window. False when none ran or the file could not be written.
bool keep_recording_before_abort();

// The keys that start and stop recordings and playbacks (the hotkeys): a
// recording of keys never records their presses. Asked at each start.
void set_keys_not_recorded(std::function<std::vector<platform::KeyCombination>()> keys);

// A delay as a step keeps it: the multiple of 0.01 nearest to the exact
// binary value, a tie going to the even one (0.125 gives 0.12).
double round_to_hundredths(double seconds);

// How many recording workers have not yet ended. A stopped recording's worker
// lives on for up to one 0.1 s tick while it stops its listeners.
int recording_workers_running();

}  // namespace capture
