#include "app/kept_grant.h"

#include <utility>

#include "platform/secrets/secret_store.h"

namespace app {

namespace {

constexpr const char* TOKEN_NAME = "remote_desktop_token";
constexpr const char* TOKEN_LABEL = "Tumblewick: the desktop's grant of remote control";

// A file that held what could not be used stays as it is until the user
// changes a setting; the desktop then asks again next time.
void token_to_file(SettingsStore& settings, const std::string& token,
                   const std::function<void(const std::string&)>& told) {
  if (!settings.problem().empty()) return;
  if (auto failure = settings.set(&Settings::remote_desktop_token, token); !failure.empty())
    told(failure);
}

}  // namespace

platform::KeptGrant kept_grant(SettingsStore& settings, bool asks_desktop,
                               std::function<void(const std::string& failure)> told) {
  std::string token = settings.values().remote_desktop_token;
  bool in_store = false;
  if (asks_desktop) {
    const platform::secrets::Found found = platform::secrets::find(TOKEN_NAME);
    in_store = found.store;
    // A token of an earlier version still in the file serves until the
    // store keeps the next one.
    if (found.secret) token = *found.secret;
  }
  return {std::move(token),
          [store = &settings, in_store, told = std::move(told)](const std::string& token) {
            if (in_store && platform::secrets::keep(TOKEN_NAME, TOKEN_LABEL, token)) {
              // The file gives up its copy once the store holds the grant.
              if (!store->values().remote_desktop_token.empty()) token_to_file(*store, {}, told);
              return;
            }
            token_to_file(*store, token, told);
          }};
}

}  // namespace app
