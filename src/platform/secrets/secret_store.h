#pragma once
// The desktop's secret store: the Secret Service of the session bus (GNOME
// Keyring, KWallet, KeePassXC), reached through libsecret, for what must not
// lie in a file (the desktop's grant of remote control).
//
// Nothing here ever asks the user: a store whose default collection is
// locked or missing would need a password prompt, which a playback must not
// wait for, so it counts as no store. Any thread; each call blocks for a
// D-Bus round trip or two.

#include <optional>
#include <string>

namespace platform::secrets {

// What the store holds under `name`: nothing when no store answers; an
// empty optional inside when one answers but holds none.
struct Found {
  bool store = false;  // a store answered
  std::optional<std::string> secret;
};
Found find(const std::string& name);

// Keeps `secret` under `name`, in place of what was kept there; `label` is
// what the desktop's keyring manager shows. False when no open store answers.
bool keep(const std::string& name, const std::string& label, const std::string& secret);

}  // namespace platform::secrets
