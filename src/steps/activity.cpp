/*
 * Defines the two activity flags, both false at program start.
 */
#include "steps/activity.h"

namespace steps {

std::atomic<bool> is_recording{false};
std::atomic<bool> is_playing{false};

}  // namespace steps
