#pragma once
// The desktop's grant of remote control, kept to the next run so that the
// desktop does not ask again: in the desktop's secret store where an open
// one answers, else in the settings file, which is the user's alone.

#include <functional>
#include <string>

#include "app/settings.h"
#include "platform/input.h"

namespace app {

// The grant kept from an earlier run and where the next one goes. Only a
// backend that asks the desktop for remote control (`asks_desktop`) looks in
// the secret store: elsewhere the grant is never used, and the store is left
// alone. `told` hears a failed write of the settings file; it is called on
// the thread that keeps the grant, which may hold the injector, so it never
// waits for the UI thread.
platform::KeptGrant kept_grant(SettingsStore& settings, bool asks_desktop,
                               std::function<void(const std::string& failure)> told);

}  // namespace app
