#pragma once
// The activity flags. The record and play toggles set and clear them from the
// UI thread or the hotkey thread; the workers read them as their stop signal.

#include <atomic>

namespace steps {

extern std::atomic<bool> is_recording;
extern std::atomic<bool> is_playing;

}  // namespace steps
